/*
 * Fixes the stored JSON forms of contacts, contact books and encrypted envelopes, in both
 * directions. Readers take each record either as an object or as an array of its fields in fixed
 * order, and refuse unknown, repeated, missing or wrongly typed fields. Writers produce only the
 * compact object form. The last test covers what a contact or book still holds after a move or a
 * wipe.
 */
#include "vault/contact_book.hpp"

#include <gtest/gtest.h>

#include <string>

#include "unit/contacts/contact_test_data.hpp"

namespace velmorant {
namespace {

using namespace contacts_store;

const std::string kContactJson =
    R"({"id":"123e4567-e89b-12d3-a456-426614174000","name":"Ann","privateAddress":"","bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"})";
// The same contact by position: id, name, private address, bitcoin address, network. Both texts
// must stay equivalent because the list cases mix them.
const std::string kContactArray =
    R"(["123e4567-e89b-12d3-a456-426614174000","Ann","","bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","mainnet"])";
const std::string kRevision = std::string(64, 'a');

// Changes only the first match. A pattern that is not found fails the test, since an unchanged
// text could otherwise let a case pass or fail for the wrong reason.
std::string replace(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ContactBookFormat, ContactListReader) {
  struct Case {
    std::string text;
    bool ok;
    const char* why;
  };
  // Every refused row differs from an accepted text in one respect, so its result points to one
  // rule. An empty private address is still a readable text; whether a contact has enough
  // addresses is not decided at this stage.
  const Case cases[] = {
      {"[]", true, "empty list"},
      {" [ ] \n", true, "white space around"},
      {"[" + kContactJson + "]", true, "one contact"},
      {"[" + kContactArray + "]", true, "contact in array form"},
      {"[" + kContactJson + "," + kContactArray + "]", true, "both forms"},
      {"[" + kContactJson + "] x", false, "text after the array"},
      {"[" + kContactJson + "][]", false, "second value"},
      {R"({"contacts":[]})", false, "a book, not a list"},
      {"[" + replace(kContactJson, R"("network")", R"("extra":"","network")") + "]", false, "extra key"},
      {"[" + replace(kContactJson, R"("name":"Ann")", R"("name":"Ann","name":"Bob")") + "]", false,
       "key twice"},
      {"[" + replace(kContactJson, R"(,"network":"mainnet")", "") + "]", false, "missing key"},
      {"[" + replace(kContactJson, R"("Ann")", "7") + "]", false, "number for a text"},
      {"[" + replace(kContactJson, R"("Ann")", "null") + "]", false, "null for a text"},
      {"[" + replace(kContactArray, R"(,"mainnet")", "") + "]", false, "array form with 4 fields"},
      {"[" + replace(kContactArray, R"("mainnet")", R"("mainnet","x")") + "]", false, "array form with 6"},
      {"[1]", false, "number as a contact"},
      {"", false, "empty text"},
      {"[" + kContactJson + ",]", false, "trailing comma"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_contact_list(c.text).has_value(), c.ok) << c.why;

  const auto list = read_contact_list("[" + kContactArray + "]");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, "123e4567-e89b-12d3-a456-426614174000");
  EXPECT_EQ((*list)[0].name, "Ann");
  EXPECT_EQ((*list)[0].private_address, "");
  EXPECT_EQ((*list)[0].bitcoin_address, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4");
  EXPECT_EQ((*list)[0].network, "mainnet");
}

TEST(ContactBookFormat, BookReader) {
  // A missing revision and an explicit null both read as no revision. This leniency holds for the
  // object form only, as the array form must carry both fields.
  const auto absent = read_book(R"({"contacts":[]})");
  const auto null = read_book(R"({"contacts":[],"revision":null})");
  ASSERT_TRUE(absent && null);
  EXPECT_FALSE(absent->revision);
  EXPECT_FALSE(null->revision);

  // The revision comes first here, although the writer puts it last: the object form does not
  // depend on member order.
  const auto with = read_book(R"({"revision":")" + kRevision + R"(","contacts":[)" + kContactJson + "]}");
  ASSERT_TRUE(with);
  EXPECT_EQ(with->revision, kRevision);
  EXPECT_EQ(with->contacts.size(), 1u);

  // By position the contacts come first and the revision second, giving [[contact],"aaa..."].
  const auto array = read_book(R"([[)" + kContactArray + R"(],")" + kRevision + R"("])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->revision, kRevision);
  EXPECT_EQ(array->contacts.size(), 1u);

  EXPECT_TRUE(read_book(R"([[],null])"));
  EXPECT_FALSE(read_book(R"([[]])")) << "array form needs both fields";
  EXPECT_FALSE(read_book(R"({"revision":null})")) << "contacts required";
  EXPECT_FALSE(read_book(R"({"contacts":[],"revision":1})"));
  EXPECT_FALSE(read_book(R"({"contacts":{},"revision":null})"));
  EXPECT_FALSE(read_book(R"({"contacts":[],"contacts":[]})"));
  EXPECT_FALSE(read_book(R"({"contacts":[],"revision":null,"x":1})"));
  EXPECT_FALSE(read_book(R"({"contacts":[{"id":"x"}],"revision":null})"));
  EXPECT_FALSE(read_book(R"([])"));
}

TEST(ContactBookFormat, EnvelopeReader) {
  const std::string good =
      R"({"version":2,"provider":"p","revision":"r","wrapped":"w","nonce":"n","ciphertext":"c"})";
  const auto e = read_envelope_json(good);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->version, 2);
  EXPECT_EQ(e->provider, "p");
  EXPECT_EQ(e->ciphertext, "c");
  // Equality with the input text also fixes the order in which the envelope's fields are written.
  EXPECT_EQ(write_envelope(*e), good);
  EXPECT_EQ(read_envelope_json(R"([2,"p","r","w","n","c"])"), e);
  // Any version in 0..255 reads; the store decides what it accepts.
  EXPECT_TRUE(read_envelope_json(replace(good, "2", "255")));
  // The first "2" in the text is the version number, so that is what these replacements change.
  // 256 and -1 fall just outside the range, while 2.0 and "2" have the wrong type.
  EXPECT_FALSE(read_envelope_json(replace(good, "2", "256")));
  EXPECT_FALSE(read_envelope_json(replace(good, "2", "-1")));
  EXPECT_FALSE(read_envelope_json(replace(good, "2", "2.0")));
  EXPECT_FALSE(read_envelope_json(replace(good, "2", "\"2\"")));
  EXPECT_FALSE(read_envelope_json(replace(good, R"("c")", R"("c","x":"")")));
  EXPECT_FALSE(read_envelope_json(replace(good, R"("p")", R"("p","provider":"p")")));
  EXPECT_FALSE(read_envelope_json(replace(good, R"(,"nonce":"n")", "")));
  EXPECT_FALSE(read_envelope_json(R"([2,"p","r","w","n"])"));
  EXPECT_FALSE(read_envelope_json(good + "x"));
  EXPECT_TRUE(read_envelope_json(good + " \n"));
}

TEST(ContactBookFormat, WritersAreCompactAndOrdered) {
  ContactList list;
  list.push_back(Contact("123e4567-e89b-12d3-a456-426614174000", "A \"q\" \\ \n\t\x01\x7f\xC3\xA9", "",
                         "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "mainnet"));
  Book book(std::move(list), std::nullopt);
  const auto text = write_book(book);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->view(),
            R"({"contacts":[{"id":"123e4567-e89b-12d3-a456-426614174000","name":"A \"q\" \\ \n\t\u0001)"
            "\x7f\xC3\xA9"
            R"(","privateAddress":"","bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"}],"revision":null})");
  // Reading the text back must restore the same contact, which shows that the escapes are undone
  // exactly.
  const auto again = read_book(text->view());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->contacts[0], book.contacts[0]);

  Book empty;
  // Ties the writer to the constant for an empty book, so the two cannot drift apart unnoticed.
  EXPECT_EQ(write_book(empty)->view(), kEmptyBookJson);
  empty.revision = kRevision;
  EXPECT_EQ(write_book(empty)->view(), R"({"contacts":[],"revision":")" + kRevision + R"("})");

  const auto one = write_contact(contacts_test::contact(3));
  ASSERT_TRUE(one);
  // The contact's number appears both in the name and, padded with zeros to twelve digits, in the
  // last group of the id.
  EXPECT_TRUE(one->view().starts_with(R"({"id":"123e4567-e89b-12d3-a456-000000000003","name":"Contact 3",)"));

  Contact bad = contacts_test::contact(4);
  // The byte 0xFF cannot occur in UTF-8, so the writer has to report failure instead of emitting
  // invalid JSON.
  bad.name = "\xFF";
  EXPECT_FALSE(write_contact(bad));
}

TEST(ContactBookFormat, MovesLeaveNothingBehind) {
  Contact a = contacts_test::contact(1);
  Contact b = std::move(a);
  // The standard promises only an unspecified valid state for a moved-from std::string, so
  // emptiness is a rule of this type. A defaulted move would not guarantee it for every field.
  EXPECT_TRUE(a.id.empty() && a.name.empty() && a.private_address.empty() && a.bitcoin_address.empty() &&
              a.network.empty());
  EXPECT_EQ(b.name, "Contact 1");

  ContactList list;
  list.push_back(std::move(b));
  Book book(std::move(list), std::string(kRevision));
  Book moved = std::move(book);
  EXPECT_TRUE(book.contacts.empty());
  // A moved-from std::optional still counts as holding a value, so the book's move has to reset
  // the revision itself.
  EXPECT_FALSE(book.revision);
  EXPECT_EQ(moved.contacts.size(), 1u);
  moved.wipe();
  EXPECT_TRUE(moved.contacts.empty());
  // Zero capacity means the list gave its storage back; merely clearing it could leave the buffer
  // allocated.
  EXPECT_EQ(moved.contacts.capacity(), 0u);
  EXPECT_FALSE(moved.revision);
}

}  // namespace
}  // namespace velmorant
