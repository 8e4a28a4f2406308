/*
 * Checks the reading and verifying of minisign public keys and signatures, using keys and
 * signatures made while the tests run. The fixture makes two keys and parses the public half of
 * the first; sign() can use either, but check() always verifies under the first. Most refusals
 * start from a good signature and change one thing. For that, edit_line() undoes the outer base64,
 * edits one line and encodes the file again, so the damage lies inside a file that still decodes.
 */
#include <gtest/gtest.h>

#include "common/codec.hpp"
#include "support/tools.hpp"
#include "update/minisign.hpp"

namespace velmorant::update {
namespace {

using testing::MinisignKey;
using testing::TempDir;

// Replaces line `index` (0-based) of a base64-encoded signature file.
std::string edit_line(const std::string& sig_base64, std::size_t index, const std::function<std::string(std::string)>& edit) {
  auto file = codec::base64_decode(sig_base64);
  std::string text(file->begin(), file->end());
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Relies on the last line ending in a line feed too, which is what brings start to the end of
  // the text.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.at(index) = edit(lines.at(index));
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return codec::base64_encode(as_bytes(out));
}

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = testing::make_minisign_key(dir_.path(), "release");
    other_ = testing::make_minisign_key(dir_.path(), "other");
    auto parsed = parse_minisign_public_key_base64(key_.public_base64());
    ASSERT_TRUE(parsed) << parsed.error().message;
    public_ = *parsed;
  }

  // Parse and verify errors come back through the same result, so a failed check alone does not
  // tell which step refused. The default version is the one the signed comments name.
  UpdateResult<void> check(const std::string& sig_base64, std::string_view data, std::string_view version = "1.0.74") {
    auto sig = parse_minisign_signature_base64(sig_base64);
    if (!sig) return std::unexpected(sig.error());
    return verify_minisign(public_, *sig, as_bytes(data), version);
  }
  std::string sign(const MinisignKey& key, std::string_view data, const std::string& comment, bool legacy) {
    return testing::minisign_sign(key, as_bytes(data), dir_.path(), comment, legacy);
  }

  // Declared before the keys, so it is destroyed after them; sign() works in this folder.
  TempDir dir_;
  MinisignKey key_;
  MinisignKey other_;
  MinisignPublicKey public_;
  // The length is explicit because a plain C string would stop at the zero byte after 13
  // characters. The 17 are those 13, the three escaped bytes and the literal's own closing zero.
  const std::string data_ = std::string("package bytes\0\x01\xff", 17);
};

TEST_F(Minisign, AcceptsPrehashedAndLegacySignatures) {
  for (bool legacy : {false, true}) {
    // The second comment has no version item and still passes for 1.0.74: a version is compared
    // only when the signer named one.
    for (const std::string comment : {"", "timestamp:1797400000\tfile:velmorant.tar.gz",
                                      "timestamp:1797400000\tversion:1.0.74\tfile:velmorant.tar.gz"}) {
      const std::string sig = sign(key_, data_, comment, legacy);
      auto parsed = parse_minisign_signature_base64(sig);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->algorithm, legacy ? MinisignAlgorithm::Legacy : MinisignAlgorithm::Prehashed);
      auto r = check(sig, data_);
      EXPECT_TRUE(r) << (legacy ? "legacy " : "prehashed ") << comment << ": " << r.error().message;
    }
  }
}

TEST_F(Minisign, RefusesWhatTheKeyDidNotSign) {
  const std::string comment = "timestamp:1797400000\tversion:1.0.74";
  for (bool legacy : {false, true}) {
    const std::string good = sign(key_, data_, comment, legacy);
    // Another key.
    EXPECT_FALSE(check(sign(other_, data_, comment, legacy), data_));
    // Another key's signature carrying our key id.
    const std::string forged = edit_line(sign(other_, data_, comment, legacy), 1, [&](std::string line) {
      auto raw = *codec::base64_decode(line);
      // The key id follows the two algorithm bytes. With our id in place the key lookup no longer
      // gives the forgery away, so the signature itself has to fail.
      std::copy(public_.key_id.begin(), public_.key_id.end(), raw.begin() + 2);
      return codec::base64_encode(raw);
    });
    EXPECT_FALSE(check(forged, data_));
    // One byte of the package changed.
    std::string tampered = data_;
    // Flips the lowest bit, turning the k of package into j; the length stays the same.
    tampered[3] ^= 0x01;
    EXPECT_FALSE(check(good, tampered));
    // The trusted comment changed without the key.
    const std::string edited = edit_line(good, 2, [](std::string line) {
      return line.replace(line.find("1.0.74"), 6, "1.0.99");
    });
    // The offered version is 1.0.99 as well, so the version comparison would agree. Only the
    // signature over the trusted comment can refuse this.
    EXPECT_FALSE(check(edited, data_, "1.0.99"));
    // A signed version other than the offered one.
    auto r = check(good, data_, "1.0.75");
    ASSERT_FALSE(r);
    // The signature is good here, so the refusal comes from the version, and its message must name
    // the signed one.
    EXPECT_NE(r.error().message.find("1.0.74"), std::string::npos);
    // Switching the algorithm byte.
    const std::string switched = edit_line(good, 1, [&](std::string line) {
      auto raw = *codec::base64_decode(line);
      // The second byte is d for legacy and D for prehashed. The signature was made over the other
      // form of the data, so it cannot match after the switch.
      raw[1] = legacy ? 'D' : 'd';
      return codec::base64_encode(raw);
    });
    EXPECT_FALSE(check(switched, data_));
  }
}

TEST_F(Minisign, ReadsTheVersionItems) {
  EXPECT_EQ(trusted_comment_versions("timestamp:1\tversion:1.0.74\tfile:x"), (std::vector<std::string>{"1.0.74"}));
  EXPECT_EQ(trusted_comment_versions("version:1\tversion:2"), (std::vector<std::string>{"1", "2"}));
  // Items are separated by tabs. With a space this is one timestamp item, and the version inside
  // it is not seen.
  EXPECT_TRUE(trusted_comment_versions("timestamp:1 version:1.0.74").empty());
  EXPECT_TRUE(trusted_comment_versions("").empty());
  // Every version item must agree.
  EXPECT_FALSE(check(sign(key_, data_, "version:1.0.74\tversion:1.0.75", false), data_));
}

TEST_F(Minisign, ReadsPublicKeys) {
  const Bytes file = testing::read_file(key_.public_file);
  const std::string b64 = key_.public_base64();
  EXPECT_LE(b64.size(), 152u);
  auto from_file = parse_minisign_public_key(as_text(file));
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->key, public_.key);
  EXPECT_EQ(from_file->key_id, public_.key_id);

  std::string text(file.begin(), file.end());
  std::string wrong_id = text;
  const std::size_t last_digit = text.find('\n') - 1;
  // Picks a hex digit that surely differs from the present one, so the id in the first line no
  // longer agrees with the one in the key data.
  wrong_id[last_digit] = wrong_id[last_digit] == 'A' ? 'B' : 'A';
  const std::size_t id_at = text.find("key ");
  // Also catches npos, before id_at is used to cut the text.
  ASSERT_LT(id_at, 60u);
  std::string padded = text.substr(0, id_at + 4);
  padded += '0';  // a leading zero names the same id
  padded += text.substr(id_at + 4);
  EXPECT_TRUE(parse_minisign_public_key(padded));
  EXPECT_FALSE(parse_minisign_public_key(wrong_id));
  EXPECT_FALSE(parse_minisign_public_key(text.substr(0, text.size() - 1)));  // no final line feed
  // Exactly one final line feed: none is refused above, a second one here.
  EXPECT_FALSE(parse_minisign_public_key(std::string(text).append("\n")));
  EXPECT_FALSE(parse_minisign_public_key(text.substr(text.find('\n') + 1)));
  EXPECT_FALSE(parse_minisign_public_key_base64(b64.substr(0, b64.size() - 4)));  // one group short
  EXPECT_FALSE(parse_minisign_public_key_base64("not base64"));
}

TEST_F(Minisign, RefusesMalformedSignatureFiles) {
  const std::string good = sign(key_, data_, "version:1.0.74", false);
  const std::string text = [&] {
    auto raw = *codec::base64_decode(good);
    return std::string(raw.begin(), raw.end());
  }();
  ASSERT_TRUE(parse_minisign_signature(text));
  std::string crlf;
  // Line ends of CR LF are accepted just as plain line feeds are.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(parse_minisign_signature(crlf));
  EXPECT_FALSE(parse_minisign_signature(text.substr(0, text.size() - 1)));
  EXPECT_FALSE(parse_minisign_signature(std::string(text).append("extra\n")));
  EXPECT_FALSE(parse_minisign_signature(std::string("x").append(text)));
  // Losing its first character breaks the fixed prefix of the trusted comment line.
  EXPECT_FALSE(parse_minisign_signature_base64(edit_line(good, 2, [](std::string l) { return l.substr(1); })));
  // Four base64 characters are three bytes, so this line and the next still decode but come out
  // too short.
  EXPECT_FALSE(parse_minisign_signature_base64(edit_line(good, 3, [](std::string l) { return l.substr(4); })));
  EXPECT_FALSE(parse_minisign_signature_base64(edit_line(good, 1, [](std::string l) { return l.substr(4); })));
  // Stray padding after complete base64 is an error, not ignored.
  EXPECT_FALSE(parse_minisign_signature_base64(std::string(good).append("=")));
}

}  // namespace
}  // namespace velmorant::update
