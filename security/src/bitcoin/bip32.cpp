/*
 * Turns a seed into a tree of secp256k1 keys and moves extended keys to and from their 78-byte
 * Base58Check form. Private derivation goes through derive_step, which tweaks a copy of the parent
 * secret with the left half of an HMAC-SHA512 and keeps the right half as the next chain code.
 * Public derivation applies the same tweak to the point, so both sides reach the same normal
 * children. Bad input or an underivable child comes back as nullopt, while a key object that
 * breaks its own rules ends in broken_invariant.
 */
#include "bitcoin/bip32.hpp"

#include <charconv>
#include <cstring>

#include "bitcoin/base58.hpp"
#include "common/hash.hpp"
#include "common/wipe.hpp"
#include "error/broken_invariant.hpp"

namespace velmorant::bitcoin::bip32 {
namespace {

constexpr std::uint32_t kXpub = 0x0488B21E;
constexpr std::uint32_t kXprv = 0x0488ADE4;
constexpr std::uint32_t kTpub = 0x043587CF;
constexpr std::uint32_t kTprv = 0x04358394;
// 45 header bytes plus 33 key bytes: a compressed point, or a zero byte and the 32-byte secret.
constexpr std::size_t kSerializedSize = 78;

void put_be32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t get_be32(const std::uint8_t* in) {
  // Each byte is widened before the shift; a bare uint8_t would promote to signed int, which
  // cannot hold 0x80 << 24.
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
         std::uint32_t{in[3]};
}

// Writes version, depth, parent fingerprint, child number and chain code (45 bytes).
void put_header(std::uint8_t* out, std::uint32_t version, std::uint8_t depth, const Fingerprint& fp,
                ChildNumber child, ByteView chain) {
  // The fields start at offsets 0, 4, 5, 9 and 13. The last copy takes 32 bytes without looking at
  // the size of chain, so a caller holding a runtime-sized chain code checks it first.
  put_be32(out, version);
  out[4] = depth;
  std::memcpy(out + 5, fp.data(), 4);
  put_be32(out + 9, child);
  std::memcpy(out + 13, chain.data(), 32);
}

struct Header {
  std::uint32_t version;
  std::uint8_t depth;
  Fingerprint parent_fingerprint;
  ChildNumber child_number;
};

// Reads the common fields and applies the depth-0 rule.
std::optional<Header> read_header(const std::uint8_t* in) {
  // Reads at fixed offsets with no length check; both parsers compare the size with
  // kSerializedSize before calling.
  Header h{};
  h.version = get_be32(in);
  h.depth = in[4];
  std::memcpy(h.parent_fingerprint.data(), in + 5, 4);
  h.child_number = get_be32(in + 9);
  // A master key has no parent, so depth 0 with child number 5, for example, is refused.
  if (h.depth == 0 && (h.child_number != 0 || h.parent_fingerprint != Fingerprint{}))
    return std::nullopt;
  return h;
}

secp::CompressedPublicKey serialize(const secp256k1_pubkey& pk) {
  secp::CompressedPublicKey out{};
  std::size_t len = out.size();
  if (secp256k1_ec_pubkey_serialize(secp::context(), out.data(), &len, &pk, SECP256K1_EC_COMPRESSED) != 1 ||
      len != out.size())
    broken_invariant("secp256k1 serialization failed");
  return out;
}

// One CKDpriv step. parent_pub is the parent's public key when the caller has it; it is
// computed here when the step needs it (a normal child, or the fingerprint is wanted).
std::optional<ExtendedPrivateKey> derive_step(const ExtendedPrivateKey& parent, ChildNumber child,
                                              std::optional<secp::CompressedPublicKey>& parent_pub,
                                              bool want_fingerprint) {
  // Depth is a single byte: 255 + 1 would wrap to 0 and the child would pass for a master key. The
  // size checks keep the 32-byte copies below in bounds.
  if (parent.depth == 255 || parent.secret_key.size() != 32 || parent.chain_code.size() != 32)
    return std::nullopt;
  // A key computed here stays in the caller's optional. This line also guarantees that both later
  // dereferences of parent_pub find a value.
  if ((!is_hardened(child) || want_fingerprint) && !parent_pub) parent_pub = parent.public_key();
  // 33 key bytes and a 4-byte child number. The leading zero of the hardened form pads the 32-byte
  // secret to the length of a compressed point.
  Secret data(37);
  if (is_hardened(child)) {
    data.data()[0] = 0;
    std::memcpy(data.data() + 1, parent.secret_key.data(), 32);
  } else {
    std::memcpy(data.data(), parent_pub->data(), 33);
  }
  put_be32(data.data() + 33, child);
  Secret i = hash::hmac_sha512(parent.chain_code.bytes(), data.bytes());
  ExtendedPrivateKey out;
  out.network = parent.network;
  out.depth = static_cast<std::uint8_t>(parent.depth + 1);
  out.child_number = child;
  // The tweak below works in place, so it runs on a copy and leaves the parent intact.
  out.secret_key = parent.secret_key.clone();
  // Fails when IL >= n or the sum is zero: that child is invalid.
  if (secp256k1_ec_seckey_tweak_add(secp::context(), out.secret_key.data(), i.data()) != 1)
    return std::nullopt;
  out.chain_code = Secret::copy_of(ByteView(i.data() + 32, 32));
  // Otherwise the fingerprint stays zero, which is acceptable only for a key that is used as a
  // stepping stone and never serialized.
  if (want_fingerprint) out.parent_fingerprint = fingerprint_of(*parent_pub);
  return out;
}

}  // namespace

std::optional<DerivationPath> parse_path(std::string_view text) {
  DerivationPath path;
  if (text.empty() || text == "m" || text == "m/") return path;
  if (text.starts_with("m/")) text.remove_prefix(2);
  // For "84'/0" the first round stores 84 | 0x80000000 = 0x80000054; the second finds no slash,
  // takes the rest of the text, stores 0 and leaves the loop.
  while (true) {
    const std::size_t slash = text.find('/');
    std::string_view step = text.substr(0, slash);
    bool hardened = false;
    if (!step.empty() && (step.back() == '\'' || step.back() == 'h')) {
      hardened = true;
      step.remove_suffix(1);
    }
    // Catches doubled slashes, a lone hardened marker and a trailing slash: after "0/" the
    // remaining text is empty, so the next round ends here.
    if (step.empty()) return std::nullopt;
    // Only one marker was removed above, so "0''" still holds an apostrophe and fails here, as do
    // signs and spaces.
    for (char c : step)
      if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t index = 0;
    auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
    // 4294967296 overflows inside from_chars; 2147483648 parses but is refused, because its top
    // bit is the hardened flag.
    if (ec != std::errc() || end != step.data() + step.size() || index >= kHardened)
      return std::nullopt;
    path.push_back(hardened ? (index | kHardened) : index);
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return path;
}

std::string path_suffix(const DerivationPath& path) {
  std::string out;
  for (ChildNumber c : path) {
    out.push_back('/');
    out += std::to_string(index_of(c));
    // Steps read with "h" are written with an apostrophe too, so "84h/0" comes back from
    // path_to_string as "m/84'/0".
    if (is_hardened(c)) out.push_back('\'');
  }
  return out;
}

std::string path_to_string(const DerivationPath& path) {
  std::string out(1, 'm');
  out.append(path_suffix(path));
  return out;
}

Fingerprint fingerprint_of(const secp::CompressedPublicKey& key) {
  const auto id = hash::hash160(key);
  return {id[0], id[1], id[2], id[3]};
}

std::string ExtendedPublicKey::to_string() const {
  std::array<std::uint8_t, kSerializedSize> raw{};
  put_header(raw.data(), network == NetworkKind::main ? kXpub : kTpub, depth, parent_fingerprint,
             child_number, chain_code);
  std::memcpy(raw.data() + 45, public_key.data(), 33);
  return base58::encode_check(raw);
}

// Copies field by field because the secrets need an explicit clone; a field added to the struct
// must be added here too, or copies silently keep its default.
ExtendedPrivateKey ExtendedPrivateKey::clone() const {
  ExtendedPrivateKey out;
  out.network = network;
  out.depth = depth;
  out.parent_fingerprint = parent_fingerprint;
  out.child_number = child_number;
  out.chain_code = chain_code.clone();
  out.secret_key = secret_key.clone();
  return out;
}

secp::CompressedPublicKey ExtendedPrivateKey::public_key() const {
  auto pub = secp::public_key_of(secret_key.bytes());
  // An empty result means the secret broke its 1..n-1 rule, which is a program error and not bad
  // input.
  if (!pub) broken_invariant("extended private key holds an invalid secret");
  return *pub;
}

ExtendedPublicKey ExtendedPrivateKey::to_public() const {
  ExtendedPublicKey out;
  out.network = network;
  out.depth = depth;
  out.parent_fingerprint = parent_fingerprint;
  out.child_number = child_number;
  if (chain_code.size() != 32) broken_invariant("extended private key without chain code");
  std::memcpy(out.chain_code.data(), chain_code.data(), 32);
  out.public_key = public_key();
  return out;
}

Secret ExtendedPrivateKey::to_string() const {
  if (chain_code.size() != 32 || secret_key.size() != 32)
    broken_invariant("extended private key is incomplete");
  // The raw form contains the secret key, so it is built in a wiping container as well.
  Secret raw(kSerializedSize);
  put_header(raw.data(), network == NetworkKind::main ? kXprv : kTprv, depth, parent_fingerprint,
             child_number, chain_code.bytes());
  // Fills the place of a point's prefix byte; parse_private insists on this zero.
  raw.data()[45] = 0;
  std::memcpy(raw.data() + 46, secret_key.data(), 32);
  return base58::encode_check_secret(raw.bytes());
}

std::optional<ExtendedPrivateKey> master_from_seed(ByteView seed, NetworkKind network) {
  if (seed.size() < 16 || seed.size() > 64) return std::nullopt;
  static constexpr std::string_view kKey = "Bitcoin seed";
  Secret i = hash::hmac_sha512(as_bytes(kKey), seed);
  // The left half becomes the key as it is, so zero or a value of n or more must be refused before
  // it is copied.
  if (secp256k1_ec_seckey_verify(secp::context(), i.data()) != 1) return std::nullopt;
  // Depth, child number and parent fingerprint keep their zero defaults, as read_header demands of
  // a master key.
  ExtendedPrivateKey out;
  out.network = network;
  out.secret_key = Secret::copy_of(ByteView(i.data(), 32));
  out.chain_code = Secret::copy_of(ByteView(i.data() + 32, 32));
  return out;
}

std::optional<ExtendedPrivateKey> derive_child(const ExtendedPrivateKey& parent, ChildNumber child) {
  std::optional<secp::CompressedPublicKey> pub;
  return derive_step(parent, child, pub, true);
}

std::optional<ExtendedPrivateKey> derive_path(const ExtendedPrivateKey& parent,
                                              const DerivationPath& path) {
  // Without this the loop would not run and the empty current would read as a failure.
  if (path.empty()) return parent.clone();
  std::optional<ExtendedPrivateKey> current;
  std::optional<secp::CompressedPublicKey> pub;
  // For m/84'/0'/0'/0/5 the three hardened steps need no public key; the last two compute one
  // each, since normal children hash it.
  for (std::size_t i = 0; i < path.size(); ++i) {
    // This may refer into current, so current is replaced only after derive_step has returned.
    const ExtendedPrivateKey& from = current ? *current : parent;
    // Intermediate keys are thrown away, so only the last step needs its parent's
    // fingerprint: hardened steps before it cost no point multiplication.
    auto next = derive_step(from, path[i], pub, i + 1 == path.size());
    if (!next) return std::nullopt;
    current = std::move(next);
    // The cached key belongs to the parent just replaced; if kept, derive_step would reuse it and
    // derive a wrong child.
    pub.reset();
  }
  return current;
}

std::optional<ExtendedPublicKey> derive_child(const ExtendedPublicKey& parent, ChildNumber child) {
  // A hardened child hashes the parent's secret key, which is not available here.
  if (is_hardened(child) || parent.depth == 255) return std::nullopt;
  const secp256k1_context* ctx = secp::context();
  std::array<std::uint8_t, 37> data{};
  std::memcpy(data.data(), parent.public_key.data(), 33);
  put_be32(data.data() + 33, child);
  // The same 37 bytes as the normal branch of derive_step, so the tweak and the chain code match
  // the private side.
  Secret i = hash::hmac_sha512(parent.chain_code, data);
  secp256k1_pubkey pk;
  if (secp256k1_ec_pubkey_parse(ctx, &pk, parent.public_key.data(), 33) != 1) return std::nullopt;
  // Fails when the tweak is n or more, or when the sum is the point at infinity.
  if (secp256k1_ec_pubkey_tweak_add(ctx, &pk, i.data()) != 1) return std::nullopt;
  ExtendedPublicKey out;
  out.network = parent.network;
  out.depth = static_cast<std::uint8_t>(parent.depth + 1);
  out.parent_fingerprint = parent.fingerprint();
  out.child_number = child;
  std::memcpy(out.chain_code.data(), i.data() + 32, 32);
  out.public_key = serialize(pk);
  return out;
}

std::optional<ExtendedPublicKey> derive_path(const ExtendedPublicKey& parent,
                                             const DerivationPath& path) {
  ExtendedPublicKey current = parent;
  for (ChildNumber c : path) {
    auto next = derive_child(current, c);
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

std::optional<ExtendedPublicKey> parse_public(std::string_view text) {
  auto raw = base58::decode_check(text);
  // The size must be settled first, since everything below reads at fixed offsets.
  if (!raw || raw->size() != kSerializedSize) return std::nullopt;
  auto h = read_header(raw->data());
  if (!h) return std::nullopt;
  ExtendedPublicKey out;
  if (h->version == kXpub)
    out.network = NetworkKind::main;
  else if (h->version == kTpub)
    out.network = NetworkKind::test;
  else
    return std::nullopt;
  const ByteView key(raw->data() + 45, 33);
  // Rejects 33 bytes that are not a curve point, so later derivation starts from a usable key.
  if (!secp::is_compressed_point(key)) return std::nullopt;
  out.depth = h->depth;
  out.parent_fingerprint = h->parent_fingerprint;
  out.child_number = h->child_number;
  std::memcpy(out.chain_code.data(), raw->data() + 13, 32);
  std::memcpy(out.public_key.data(), key.data(), 33);
  return out;
}

std::optional<ExtendedPrivateKey> parse_private(std::string_view text) {
  // Decodes into a secret container, unlike parse_public, because the payload includes the private
  // key.
  auto raw = base58::decode_check_secret(text);
  if (!raw || raw->size() != kSerializedSize) return std::nullopt;
  auto h = read_header(raw->data());
  if (!h) return std::nullopt;
  ExtendedPrivateKey out;
  if (h->version == kXprv)
    out.network = NetworkKind::main;
  else if (h->version == kTprv)
    out.network = NetworkKind::test;
  else
    return std::nullopt;
  if (raw->data()[45] != 0) return std::nullopt;
  const ByteView secret(raw->data() + 46, 32);
  // Checks the range before anything is stored, so a parsed key meets the precondition of
  // public_key().
  if (secp256k1_ec_seckey_verify(secp::context(), secret.data()) != 1) return std::nullopt;
  out.depth = h->depth;
  out.parent_fingerprint = h->parent_fingerprint;
  out.child_number = h->child_number;
  out.chain_code = Secret::copy_of(ByteView(raw->data() + 13, 32));
  out.secret_key = Secret::copy_of(secret);
  return out;
}

}  // namespace velmorant::bitcoin::bip32
