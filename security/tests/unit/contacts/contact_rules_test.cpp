/*
 * Checks the rules a contact list must meet before it is accepted: its size, the form of each id,
 * name, address and network, and uniqueness across the list. Single-contact rules run from a table
 * in which each row alters a fresh valid contact and states the expected verdict. Since the base
 * is valid, a refusal comes from the row's change. Lists with several contacts are built
 * separately, to test the size limit and repeated ids or names.
 */
#include "vault/contact_rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "unit/contacts/contact_test_data.hpp"

namespace velmorant {
namespace {

using namespace contacts_test;
using contacts_store::Contact;
using contacts_store::ContactList;
using contacts_store::validate_contacts;

// Takes functions instead of contacts because an initializer_list gives only const access to its
// elements, so contacts listed directly would have to be copied out. Each call returns a new
// contact that can be moved into the list.
ContactList list_of(std::initializer_list<std::function<Contact()>> makers) {
  ContactList list;
  for (const auto& make : makers) list.push_back(make());
  return list;
}

bool valid(ContactList list) { return validate_contacts(list).has_value(); }

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(ContactRules, ListSize) {
  EXPECT_TRUE(valid({}));
  ContactList list;
  // Numbers 0 to 499 make exactly 500 contacts, the largest list accepted; contact(500) is the
  // 501st and tips it over.
  for (unsigned i = 0; i < 500; ++i) list.push_back(contact(i));
  EXPECT_TRUE(validate_contacts(list).has_value());
  list.push_back(contact(500));
  EXPECT_FALSE(validate_contacts(list).has_value());
}

TEST(ContactRules, OneContactTable) {
  struct Case {
    // Edits the base contact in place, so a row names only the fields it cares about.
    std::function<void(Contact&)> change;
    bool valid;
    const char* why;
  };
  // Name length is limited to 80 UTF-16 units, not bytes or characters. Forty emoji take two units
  // each and just fit, one "a" more makes 81, and 80 two-byte letters fit despite their 160 bytes.
  // Direction embeddings, overrides and isolates such as U+202E and U+2066 are refused, but the
  // plain marks U+200E, U+200F and U+061C are allowed. Address length is counted in bytes:
  // "velmo1" plus 155 letters is 161, one over the limit.
  const Case cases[] = {
      {[](Contact&) {}, true, "the base contact"},
      {[](Contact& c) { c.id = "123E4567-E89B-12D3-A456-42661417400A"; }, true, "upper-case id"},
      {[](Contact& c) { c.id = "123e4567e89b-12d3-a456-426614174000-"; }, false, "dash misplaced"},
      {[](Contact& c) { c.id = "123e4567-e89b-12d3-a456-42661417400"; }, false, "35 bytes"},
      {[](Contact& c) { c.id = "123e4567-e89b-12d3-a456-4266141740000"; }, false, "37 bytes"},
      {[](Contact& c) { c.id = "123e4567-e89b-12d3-a456-42661417400g"; }, false, "not hex"},
      {[](Contact& c) { c.id = "ffffffff-ffff-ffff-ffff-ffffffffffff"; }, true, "no version bits examined"},
      {[](Contact& c) { c.name = ""; }, false, "empty name"},
      {[](Contact& c) { c.name = " Ann"; }, false, "leading space"},
      {[](Contact& c) { c.name = "Ann "; }, false, "trailing space"},
      {[](Contact& c) { c.name = "Ann\xE3\x80\x80"; }, false, "trailing ideographic space"},
      {[](Contact& c) { c.name = "\xC2\xA0" "Ann"; }, false, "leading no-break space"},
      {[](Contact& c) { c.name = "Ann Lee"; }, true, "space inside"},
      {[](Contact& c) { c.name = repeat("a", 80); }, true, "80 ASCII letters"},
      {[](Contact& c) { c.name = repeat("a", 81); }, false, "81 ASCII letters"},
      {[](Contact& c) { c.name = repeat("\xF0\x9F\x98\x80", 40); }, true, "40 astral characters"},
      {[](Contact& c) { c.name = repeat("\xF0\x9F\x98\x80", 41); }, false, "41 astral characters"},
      {[](Contact& c) { c.name = repeat("\xC3\xA9", 80); }, true, "80 two-byte characters"},
      {[](Contact& c) { c.name = "a" + repeat("\xF0\x9F\x98\x80", 40); }, false, "81 units"},
      {[](Contact& c) { c.name = "Ann\xE2\x80\xAE" "Lee"; }, false, "U+202E"},
      {[](Contact& c) { c.name = "Ann\xE2\x80\xAA" "Lee"; }, false, "U+202A"},
      {[](Contact& c) { c.name = "Ann\xE2\x81\xA6" "Lee"; }, false, "U+2066"},
      {[](Contact& c) { c.name = "Ann\xE2\x81\xA9" "Lee"; }, false, "U+2069"},
      {[](Contact& c) { c.name = "Ann\xE2\x80\x8F" "Lee"; }, true, "U+200F allowed"},
      {[](Contact& c) { c.name = "Ann\xE2\x80\x8E" "Lee"; }, true, "U+200E allowed"},
      {[](Contact& c) { c.name = "Ann\xD8\x9C" "Lee"; }, true, "U+061C allowed"},
      {[](Contact& c) { c.name = "Ann\x7F" "Lee"; }, false, "DEL"},
      {[](Contact& c) { c.name = "Ann\xC2\x85" "Lee"; }, false, "U+0085"},
      {[](Contact& c) { c.name = "Ann\x01" "Lee"; }, false, "control"},
      {[](Contact& c) { c.name = "Ann\xFF"; }, false, "not UTF-8"},
      {[](Contact& c) { c.private_address = std::string(kVelmoBech32m); }, true, "bech32m private address"},
      {[](Contact& c) { c.private_address = std::string(kVelmoLong); }, true, "long private address"},
      {[](Contact& c) {
         std::string upper(kVelmoBech32);
         // The cast to unsigned char is needed because toupper is undefined for negative values.
         // Upper case is refused for private addresses although a segwit address may use it.
         for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         c.private_address = upper;
       },
       false, "upper-case private address"},
      {[](Contact& c) { c.private_address = std::string(kVelmxBech32); }, false, "other HRP"},
      {[](Contact& c) {
         c.private_address = std::string(kVelmoBech32);
         // Only the final character changes, so prefix, length and alphabet still hold and the
         // checksum is what fails.
         c.private_address.back() = 'q';
       },
       false, "bad checksum"},
      {[](Contact& c) { c.private_address = "velmo1qqqqqq"; }, false, "short data with a bad checksum"},
      {[](Contact& c) { c.private_address = std::string(kVelmoBech32) + "-"; }, false, "not alphanumeric"},
      {[](Contact& c) { c.private_address = "velmo1" + repeat("q", 155); }, false, "over 160 bytes"},
      {[](Contact& c) { c.bitcoin_address = std::string(kMainSegwit) + "!"; }, false, "bitcoin address charset"},
      {[](Contact& c) { c.bitcoin_address = repeat("1", 161); }, false, "bitcoin address over 160 bytes"},
      {[](Contact& c) { c.private_address = ""; }, true, "bitcoin address alone"},
      {[](Contact& c) { c.bitcoin_address = ""; }, true, "mainnet with a private address alone"},
      {[](Contact& c) {
         // Either address may be empty on mainnet, as the two rows above show, but not both.
         c.private_address = "";
         c.bitcoin_address = "";
       },
       false, "no address"},
      {[](Contact& c) { c.bitcoin_address = std::string(kMainSegwitUpper); }, true, "upper-case segwit"},
      {[](Contact& c) { c.bitcoin_address = std::string(kMainTaproot); }, true, "taproot"},
      {[](Contact& c) { c.bitcoin_address = std::string(kMainP2pkh); }, true, "main P2PKH"},
      {[](Contact& c) { c.bitcoin_address = std::string(kMainP2sh); }, true, "main P2SH"},
      {[](Contact& c) { c.bitcoin_address = std::string(kTestP2pkh); }, false, "test P2PKH on mainnet"},
      {[](Contact& c) { c.bitcoin_address = std::string(kTestSegwit); }, false, "tb on mainnet"},
      {[](Contact& c) { c.bitcoin_address = std::string(kUnknownVersionBase58); }, false, "unknown base58 version"},
      {[](Contact& c) { c.bitcoin_address = std::string(kShortBase58); }, false, "20-byte base58 payload"},
      {[](Contact& c) {
         // Signet goes with the tb prefix; the base contact's bc address is refused there.
         c.network = "signet";
         c.bitcoin_address = std::string(kTestSegwit);
       },
       true, "signet tb"},
      {[](Contact& c) {
         c.network = "signet";
         // Base58 test addresses do not tell the test networks apart, so the same kind passes
         // under signet here and under regtest below.
         c.bitcoin_address = std::string(kTestP2pkh);
       },
       true, "signet test P2PKH"},
      {[](Contact& c) {
         c.network = "regtest";
         c.bitcoin_address = std::string(kTestP2sh);
       },
       true, "regtest test P2SH"},
      {[](Contact& c) {
         c.network = "regtest";
         // Regtest has its own segwit prefix, bcrt, which is why the tb address in the next row
         // fails.
         c.bitcoin_address = std::string(kRegtestSegwit);
       },
       true, "regtest bcrt"},
      {[](Contact& c) {
         c.network = "regtest";
         c.bitcoin_address = std::string(kTestSegwit);
       },
       false, "tb under regtest"},
      {[](Contact& c) { c.network = "signet"; }, false, "bc under signet"},
      {[](Contact& c) {
         // Witness version 0 must carry a Bech32 checksum, and Bech32m belongs to version 1 and
         // up, so a matching prefix is not enough.
         c.network = "signet";
         c.bitcoin_address = std::string(kTestSegwitBech32m);
       },
       false, "version 0 under bech32m"},
      {[](Contact& c) {
         // A private address alone suffices only on mainnet; signet here and regtest below also
         // need a bitcoin address.
         c.network = "signet";
         c.bitcoin_address = "";
       },
       false, "signet with a private address alone"},
      {[](Contact& c) {
         c.network = "regtest";
         c.bitcoin_address = "";
       },
       false, "regtest with a private address alone"},
      {[](Contact& c) { c.network = "Mainnet"; }, false, "capital in network"},
      {[](Contact& c) { c.network = "testnet"; }, false, "unknown network"},
  };
  for (const auto& c : cases) {
    // The base is rebuilt for every row, so changes cannot carry over from one row to the next.
    Contact base = contact(1);
    c.change(base);
    ContactList list;
    list.push_back(std::move(base));
    EXPECT_EQ(validate_contacts(list).has_value(), c.valid) << c.why;
  }
}

TEST(ContactRules, UniqueIdsAndNames) {
  // Varies only the id and name. The contacts built this way share both addresses, so the accepted
  // pairs also show that addresses may repeat within a list.
  const auto make = [](std::string id, std::string name) {
    Contact c = contact(1);
    c.id = std::move(id);
    c.name = std::move(name);
    return c;
  };
  const std::string lower = "123e4567-e89b-12d3-a456-42661417400a";
  // Differs from the first id in letter case alone. The pair is accepted, so ids are compared
  // exactly and not as hex values.
  const std::string upper = "123E4567-E89B-12D3-A456-42661417400A";
  const std::string other = "123e4567-e89b-12d3-a456-42661417400b";
  EXPECT_TRUE(valid(list_of({[&] { return make(lower, "Ann"); }, [&] { return make(upper, "Bob"); }})));
  EXPECT_FALSE(valid(list_of({[&] { return make(lower, "Ann"); }, [&] { return make(lower, "Bob"); }})));
  // Names are compared with case as well: "Ann" and "ann" can coexist, while a second "Ann" is
  // refused even under another id.
  EXPECT_TRUE(valid(list_of({[&] { return make(lower, "Ann"); }, [&] { return make(other, "ann"); }})));
  EXPECT_FALSE(valid(list_of({[&] { return make(lower, "Ann"); }, [&] { return make(other, "Ann"); }})));
}

}  // namespace
}  // namespace velmorant
