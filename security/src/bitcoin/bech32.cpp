/*
 * Encodes and decodes Bech32 and Bech32m texts and the segwit addresses built on them. encode and
 * decode work on 5-bit values and share Polymod for the checksum, whose final residue tells the
 * two encodings apart. The segwit functions sit on top: they keep the witness version as one 5-bit
 * value, regroup the program with convert_bits, and tie the version to its encoding. Failures are
 * reported as nullopt without a reason.
 */
#include "bitcoin/bech32.hpp"

#include <array>

namespace velmorant::bitcoin::bech32 {
namespace {

// A character's position is its 5-bit value: q is 0, p is 1, l is 31.
constexpr char kCharset[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::uint32_t kBech32Const = 1;
constexpr std::uint32_t kBech32mConst = 0x2bc830a3;
constexpr std::size_t kMaxLength = 90;

// Maps both letter cases to the same value; decode refuses mixed case before it uses the table.
constexpr std::array<std::int8_t, 128> make_rev() {
  std::array<std::int8_t, 128> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 32; ++i) {
    const auto c = static_cast<unsigned char>(kCharset[i]);
    t[c] = static_cast<std::int8_t>(i);
    if (c >= 'a' && c <= 'z') t[c - 'a' + 'A'] = static_cast<std::int8_t>(i);
  }
  return t;
}
constexpr auto kRev = make_rev();

// The checksum's BCH code over the expanded HRP and then the 5-bit values, fed one by one.
class Polymod {
 public:
  // Feeds the high bits of each character, a zero, then the low five bits. "bc" becomes 3, 3, 0,
  // 2, 3.
  explicit Polymod(std::string_view hrp) noexcept {
    for (char c : hrp) add(static_cast<unsigned char>(c) >> 5);
    add(0);
    for (char c : hrp) add(static_cast<unsigned char>(c) & 31);
  }
  void add(std::uint32_t v) noexcept {
    // The state has 30 bits. The top five are read before the shift pushes them out, and each one
    // that is set folds in its own generator constant.
    const std::uint32_t top = chk_ >> 25;
    chk_ = ((chk_ & 0x1ffffff) << 5) ^ v;
    if (top & 1) chk_ ^= 0x3b6a57b2;
    if (top & 2) chk_ ^= 0x26508e6d;
    if (top & 4) chk_ ^= 0x1ea119fa;
    if (top & 8) chk_ ^= 0x3d4233dd;
    if (top & 16) chk_ ^= 0x2a1462b3;
  }
  std::uint32_t residue() const noexcept { return chk_; }

 private:
  std::uint32_t chk_ = 1;
};

std::uint32_t constant_of(Encoding e) { return e == Encoding::bech32 ? kBech32Const : kBech32mConst; }

}  // namespace

std::optional<std::string> encode(std::string_view hrp, const std::vector<std::uint8_t>& data,
                                  Encoding encoding) {
  // Counts the separator and six checksum characters: "bc" with 33 values gives 2 + 1 + 33 + 6 =
  // 42, within the limit of 90.
  if (hrp.empty() || hrp.size() + 1 + data.size() + 6 > kMaxLength) return std::nullopt;
  for (char c : hrp) {
    const auto u = static_cast<unsigned char>(c);
    // Uppercase is refused, not folded, because the data part is written in lowercase and mixed
    // case is invalid.
    if (u < 33 || u > 126 || (u >= 'A' && u <= 'Z')) return std::nullopt;
  }
  for (std::uint8_t v : data)
    if (v > 31) return std::nullopt;
  Polymod polymod(hrp);
  for (std::uint8_t v : data) polymod.add(v);
  // Six zeros hold the checksum's place. XORing the residue with the encoding's constant gives the
  // values that make a decoder end on that constant.
  for (int i = 0; i < 6; ++i) polymod.add(0);
  const std::uint32_t mod = polymod.residue() ^ constant_of(encoding);
  std::string out(hrp);
  out.push_back('1');
  for (std::uint8_t v : data) out.push_back(kCharset[v]);
  // Highest five bits first, with shifts from 25 down to 0.
  for (int i = 0; i < 6; ++i) out.push_back(kCharset[(mod >> (5 * (5 - i))) & 31]);
  return out;
}

std::optional<Decoded> decode(std::string_view text) {
  if (text.size() > kMaxLength) return std::nullopt;
  bool lower = false, upper = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 33 || u > 126) return std::nullopt;
    if (u >= 'a' && u <= 'z') lower = true;
    if (u >= 'A' && u <= 'Z') upper = true;
  }
  if (lower && upper) return std::nullopt;
  // The last '1' is the separator: the HRP may contain '1', the data characters cannot.
  const std::size_t sep = text.rfind('1');
  // Demands a non-empty HRP and at least six characters after the separator, which also keeps the
  // later removal of six values from wrapping.
  if (sep == std::string_view::npos || sep == 0 || sep + 7 > text.size()) return std::nullopt;
  Decoded out;
  out.hrp.reserve(sep);
  for (std::size_t i = 0; i < sep; ++i) {
    char c = text[i];
    // The checksum is defined over the lowercase HRP, so an all-uppercase text is folded first.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.hrp.push_back(c);
  }
  std::vector<std::uint8_t> values;
  values.reserve(text.size() - sep - 1);
  for (std::size_t i = sep + 1; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    const int v = u < 128 ? kRev[u] : -1;
    if (v < 0) return std::nullopt;
    values.push_back(static_cast<std::uint8_t>(v));
  }
  Polymod polymod(out.hrp);
  for (std::uint8_t v : values) polymod.add(v);
  const std::uint32_t mod = polymod.residue();
  if (mod == kBech32Const)
    out.encoding = Encoding::bech32;
  else if (mod == kBech32mConst)
    out.encoding = Encoding::bech32m;
  else
    return std::nullopt;
  values.resize(values.size() - 6);
  out.data = std::move(values);
  return out;
}

// Expects data to include its six checksum characters, in lowercase. The HRP is used as given, and
// length is not checked.
bool has_valid_checksum(std::string_view hrp, std::string_view data) noexcept {
  const std::string_view charset(kCharset, 32);
  Polymod polymod(hrp);
  for (char c : data) {
    const auto pos = charset.find(c);
    if (pos == std::string_view::npos) return false;
    polymod.add(static_cast<std::uint32_t>(pos));
  }
  return polymod.residue() == kBech32Const || polymod.residue() == kBech32mConst;
}

// Regroups a bit stream, highest bits first. From 8 to 5 bits with padding, FF gives 31 and the
// left-over 111 becomes 11100, 28; from 5 to 8 without padding, 31 and 28 give FF and two zero
// bits that are dropped.
std::optional<std::vector<std::uint8_t>> convert_bits(ByteView in, int from_bits, int to_bits,
                                                      bool pad) {
  std::uint32_t acc = 0;
  int bits = 0;
  const std::uint32_t maxv = (1u << to_bits) - 1;
  std::vector<std::uint8_t> out;
  out.reserve(in.size() * static_cast<std::size_t>(from_bits) / static_cast<std::size_t>(to_bits) + 1);
  for (std::uint8_t v : in) {
    if ((v >> from_bits) != 0) return std::nullopt;
    // The mask drops bits already written out. Between 5 and 8 bits at most 12 are pending, well
    // within 24.
    acc = ((acc << from_bits) | v) & 0xffffff;
    bits += from_bits;
    while (bits >= to_bits) {
      bits -= to_bits;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & maxv));
    }
  }
  if (pad) {
    if (bits > 0) out.push_back(static_cast<std::uint8_t>((acc << (to_bits - bits)) & maxv));
  } else if (bits >= from_bits || ((acc << (to_bits - bits)) & maxv) != 0) {
    // Left-over bits must be fewer than one input group and all zero; otherwise several texts
    // would decode to the same bytes.
    return std::nullopt;
  }
  return out;
}

namespace {
bool valid_program(const SegwitProgram& p) {
  // The general bounds apply to versions 0 to 16; version 0 is further limited to 20 bytes (key
  // hash) or 32 (script hash).
  if (p.version > 16) return false;
  if (p.program.size() < 2 || p.program.size() > 40) return false;
  if (p.version == 0 && p.program.size() != 20 && p.program.size() != 32) return false;
  return true;
}
}  // namespace

std::optional<std::string> encode_segwit(std::string_view hrp, const SegwitProgram& program) {
  if (!valid_program(program)) return std::nullopt;
  auto five = convert_bits(program.program, 8, 5, true);
  if (!five) return std::nullopt;
  std::vector<std::uint8_t> data;
  data.reserve(five->size() + 1);
  // The version goes in as its own 5-bit value, outside the regrouping.
  data.push_back(program.version);
  data.insert(data.end(), five->begin(), five->end());
  return encode(hrp, data, program.version == 0 ? Encoding::bech32 : Encoding::bech32m);
}

std::optional<DecodedSegwit> decode_segwit(std::string_view text) {
  auto dec = decode(text);
  if (!dec || dec->data.empty()) return std::nullopt;
  DecodedSegwit out;
  out.program.version = dec->data[0];
  if (out.program.version > 16) return std::nullopt;
  const Encoding want = out.program.version == 0 ? Encoding::bech32 : Encoding::bech32m;
  // A valid checksum of the wrong kind is refused, such as version 0 under Bech32m.
  if (dec->encoding != want) return std::nullopt;
  auto bytes = convert_bits(ByteView(dec->data).subspan(1), 5, 8, false);
  if (!bytes) return std::nullopt;
  out.program.program = std::move(*bytes);
  if (!valid_program(out.program)) return std::nullopt;
  // The HRP is returned without being compared with a network, so that check is left to the
  // caller.
  out.hrp = std::move(dec->hrp);
  return out;
}

}  // namespace velmorant::bitcoin::bech32
