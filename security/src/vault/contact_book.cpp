/*
 * Converts contact books, contact lists and envelopes between JSON text and records, and gives the
 * contact and book records their wiping moves and releases. Books and lists go through BookReader,
 * which walks the text once with a cursor and fills the records as it goes; envelopes go through
 * the general parser and a strict record reader. BookReader's steps return false at the first
 * fault, after storing one message that list() or book() hands out. The writers use a fixed key
 * order, so two books can be compared by their texts.
 */
#include "vault/contact_book.hpp"

#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "common/json.hpp"
#include "vault/json_text_writer.hpp"
#include "vault/secret_text.hpp"
#include "vault/strict_record.hpp"

namespace velmorant::contacts_store {
namespace {

using vault::secret_text::Cursor;

// What the next token is, for messages.
std::string_view token_phrase(int c) {
  switch (c) {
    case '{': return "an object";
    case '[': return "an array";
    case '"': return "a string";
    case 't':
    case 'f': return "a boolean";
    case 'n': return "null";
    case -1: return "the end of the text";
    default: return "a number";
  }
}

// A message from its pieces, built in one string. (A chain of `+` on temporaries made GCC 12 at
// -O3 report out-of-bounds copies inside std::string's move: a false alarm, but one that reads
// like a memory fault.)
std::string joined(std::initializer_list<std::string_view> pieces) {
  // The sizes are summed first so that the appends do not have to grow the buffer.
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

constexpr std::string_view kContactRecord = "struct Contact";
// A name's position is the field's index throughout: in the seen flags, in read_contact's targets
// and as the element order of the array form. Reordering it alone would put texts into the wrong
// members.
constexpr std::array<std::string_view, 5> kContactFields{"id", "name", "privateAddress", "bitcoinAddress", "network"};
constexpr std::string_view kBookRecord = "struct Book";
// Optional names must stay last, because all_present tells required from optional by a count:
// read_book passes 1, so contacts is required and revision is not.
constexpr std::array<std::string_view, 2> kBookFields{"contacts", "revision"};

// Reads the book's records straight from the text: strings are decoded into wiped buffers
// and land only in the records, and the first token a record does not allow ends the read
// (so a hostile text costs no more than the bytes read up to it).
class BookReader {
 public:
  explicit BookReader(std::string_view text) : cursor_(text) {}

  // Succeeds only when the list is the whole text. Both halves of the test leave a message in
  // error_ when they fail, and the contacts read so far are wiped by their destructors.
  std::expected<ContactList, std::string> list() {
    ContactList contacts;
    if (!read_contacts(contacts) || !at_end()) return std::unexpected(std::move(error_));
    return contacts;
  }

  std::expected<Book, std::string> book() {
    Book book;
    if (!read_book(book) || !at_end()) return std::unexpected(std::move(error_));
    return book;
  }

 private:
  // Returns false so that a caller can fail in one expression, as in "eat(':') || failed(...)".
  // The byte given is where the cursor stands at that moment.
  bool failed(std::string message) {
    error_ = joined({message, " at byte ", std::to_string(cursor_.position())});
    return false;
  }
  // For a number in a contact's name the message begins "invalid type for `name` in struct
  // Contact: a number, expected a string", and failed() adds the byte. The value itself is not
  // shown.
  bool wrong_type(std::string_view field, std::string_view record, std::string_view expected) {
    return failed(joined(
        {"invalid type for `", field, "` in ", record, ": ", token_phrase(cursor_.peek()), ", expected ", expected}));
  }
  bool at_end() { return cursor_.at_end() || failed("unexpected text after the value"); }

  // A member name of an object record: its field index, or failure for an unknown or repeated one.
  template <std::size_t N>
  bool member_name(const std::array<std::string_view, N>& fields, std::array<bool, N>& seen, std::string_view record,
                   std::size_t& index) {
    Secret name;
    if (!cursor_.string(name)) return failed("expected a member name");
    // A linear search over the fixed names; index is left at N when none matches, and on success
    // it tells the caller which member to fill.
    index = 0;
    while (index < N && name.view() != fields[index]) ++index;
    // The name itself may be private data: it is not repeated in the message.
    if (index == N) return failed(joined({"unknown field in ", record}));
    // Without this check a repeated "contacts" key would append a second list to the first, and a
    // repeated text would replace the earlier one. Naming the field is fine here, since it is one
    // of the fixed names.
    if (seen[index]) return failed(joined({"duplicate field `", fields[index], "` in ", record}));
    seen[index] = true;
    return cursor_.eat(':') || failed("expected ':'");
  }

  // Fields from required_count on are optional.
  bool all_present(std::span<const std::string_view> fields, std::span<const bool> seen, std::string_view record,
                   std::size_t required_count) {
    // With a count of 1 for a book, {"contacts":[]} passes and leaves the revision empty, while
    // {"revision":null} fails for the missing `contacts`. The two size tests keep both spans
    // within bounds.
    for (std::size_t i = 0; i < required_count && i < fields.size() && i < seen.size(); ++i)
      if (!seen[i]) return failed(joined({"missing field `", fields[i], "` in ", record}));
    return true;
  }

  // Before element i of an array record of n fields: the separator, or a length failure.
  bool next_element(std::size_t i, std::size_t n, std::string_view record) {
    // No comma is expected before element 0. A ']' here means the array ended early: the contact
    // ["x"] reads its id, then fails at i = 1 as not having 5 elements.
    if (cursor_.peek() == ']' || (i > 0 && !cursor_.eat(',')))
      return failed(joined({"invalid length, expected ", record, " with ", std::to_string(n), " elements"}));
    return true;
  }
  // Catches the array that is too long: a sixth element of a contact leaves a ',' where the ']'
  // has to be.
  bool end_of_array_record(std::size_t n, std::string_view record) {
    return cursor_.eat(']') ||
           failed(joined({"invalid length, expected ", record, " with ", std::to_string(n), " elements"}));
  }

  bool text(std::string& target, std::string_view field) {
    // The type is looked at before reading, so that null or a number is reported as a wrong type
    // and "invalid string" is left for a broken string.
    if (cursor_.peek() != '"') return wrong_type(field, kContactRecord, "a string");
    Secret value;
    if (!cursor_.string(value)) return failed("invalid string");
    // The target is still empty here, because a field is read at most once, so no older text is
    // left behind in a replaced buffer. The decoded copy in value is wiped on return, and the
    // record wipes its own.
    target.assign(value.view());
    return true;
  }

  // Accepts a contact as an object with keys in any order or as an array of 5 texts in field
  // order. In both forms each field must be there and be a string: a contact without a Bitcoin
  // address carries an empty text, not null and not a missing key.
  bool read_contact(Contact& c) {
    std::string* const targets[] = {&c.id, &c.name, &c.private_address, &c.bitcoin_address, &c.network};
    if (cursor_.eat('[')) {
      for (std::size_t i = 0; i < kContactFields.size(); ++i)
        if (!next_element(i, kContactFields.size(), kContactRecord) || !text(*targets[i], kContactFields[i]))
          return false;
      return end_of_array_record(kContactFields.size(), kContactRecord);
    }
    if (!cursor_.eat('{'))
      return failed(joined({"invalid type: ", token_phrase(cursor_.peek()), ", expected struct Contact"}));
    std::array<bool, 5> seen{};
    // An empty object skips the loop, whose body needs at least one member, and all_present then
    // reports `id` as missing.
    if (!cursor_.eat('}')) {
      do {
        std::size_t i = 0;
        if (!member_name(kContactFields, seen, kContactRecord, i) || !text(*targets[i], kContactFields[i])) return false;
      } while (cursor_.eat(','));
      if (!cursor_.eat('}')) return failed("expected ',' or '}'");
    }
    return all_present(kContactFields, seen, kContactRecord, kContactFields.size());
  }

  bool read_contacts(ContactList& contacts) {
    if (!cursor_.eat('['))
      return failed(joined({"invalid type: ", token_phrase(cursor_.peek()), ", expected a sequence"}));
    // The loop below reads at least one contact, so the empty list is settled first. The number of
    // contacts is not limited here; validate_contacts does that.
    if (cursor_.eat(']')) return true;
    do {
      Contact c;
      if (!read_contact(c)) return false;
      contacts.push_back(std::move(c));
    } while (cursor_.eat(','));
    return cursor_.eat(']') || failed("expected ',' or ']'");
  }

  bool read_revision(std::optional<std::string>& revision) {
    // A null leaves the revision empty, the same result as an object without the key.
    if (cursor_.literal("null")) return true;
    if (cursor_.peek() != '"') return wrong_type("revision", kBookRecord, "a string or null");
    Secret value;
    if (!cursor_.string(value)) return failed("invalid string");
    revision.emplace(value.view());
    return true;
  }

  bool read_book(Book& book) {
    if (cursor_.eat('[')) {
      // The array form has no optional element: [[],null] is an empty book, whereas [[]] fails at
      // element 1.
      if (!next_element(0, 2, kBookRecord) || !read_contacts(book.contacts) || !next_element(1, 2, kBookRecord) ||
          !read_revision(book.revision))
        return false;
      return end_of_array_record(2, kBookRecord);
    }
    if (!cursor_.eat('{'))
      return failed(joined({"invalid type: ", token_phrase(cursor_.peek()), ", expected struct Book"}));
    std::array<bool, 2> seen{};
    if (!cursor_.eat('}')) {
      do {
        std::size_t i = 0;
        if (!member_name(kBookFields, seen, kBookRecord, i)) return false;
        // The index comes from kBookFields: 0 is contacts, and the only other value is 1, the
        // revision.
        if (i == 0 ? !read_contacts(book.contacts) : !read_revision(book.revision)) return false;
      } while (cursor_.eat(','));
      if (!cursor_.eat('}')) return failed("expected ',' or '}'");
    }
    return all_present(kBookFields, seen, kBookRecord, 1);
  }

  Cursor cursor_;
  std::string error_;
};

// Shared by write_contact and write_book, so a contact has the same text alone and inside a book.
void write_contact_to(json_text::Writer& w, const Contact& c) {
  w.begin_object();
  w.key("id");
  w.string(c.id);
  w.key("name");
  w.string(c.name);
  w.key("privateAddress");
  w.string(c.private_address);
  w.key("bitcoinAddress");
  w.string(c.bitcoin_address);
  w.key("network");
  w.string(c.network);
  w.end_object();
}

}  // namespace

Contact::Contact(std::string_view id_, std::string_view name_, std::string_view private_address_,
                 std::string_view bitcoin_address_, std::string_view network_)
    : id(id_), name(name_), private_address(private_address_), bitcoin_address(bitcoin_address_),
      network(network_) {}

// The members start out empty and the assignment does the rest, so the wiping move is written in
// one place.
Contact::Contact(Contact&& other) noexcept { *this = std::move(other); }

// A plain move of a short string can leave its characters in the source object, hence move_wiped
// for each text. A new text member needs a line here, in wipe() and in clone().
Contact& Contact::operator=(Contact&& other) noexcept {
  if (this != &other) {
    move_wiped(id, other.id);
    move_wiped(name, other.name);
    move_wiped(private_address, other.private_address);
    move_wiped(bitcoin_address, other.bitcoin_address);
    move_wiped(network, other.network);
  }
  return *this;
}

Contact::~Contact() { wipe(); }

// Must stand being run twice on one contact: Book::wipe calls it, and the destructor calls it
// again when the list is cleared.
void Contact::wipe() noexcept {
  wipe_string(id);
  wipe_string(name);
  wipe_string(private_address);
  wipe_string(bitcoin_address);
  wipe_string(network);
}

Contact Contact::clone() const { return Contact(id, name, private_address, bitcoin_address, network); }

Book::Book(ContactList contacts_, std::optional<std::string> revision_)
    : contacts(std::move(contacts_)), revision(std::move(revision_)) {}

Book::Book(Book&& other) noexcept { *this = std::move(other); }

Book& Book::operator=(Book&& other) noexcept {
  if (this != &other) {
    // The old contents are wiped first, which also leaves this list empty, so the swap hands other
    // an empty list and takes over its buffer without moving single contacts.
    wipe();
    contacts.swap(other.contacts);
    if (other.revision) {
      revision.emplace();
      move_wiped(*revision, *other.revision);
      // Without the reset, other would still hold a revision, though a wiped one.
      other.revision.reset();
    }
  }
  return *this;
}

Book::~Book() { wipe(); }

void Book::wipe() noexcept {
  for (auto& c : contacts) c.wipe();
  contacts.clear();
  // The list's allocator wipes its buffer when it is freed; free it now.
  ContactList().swap(contacts);
  // The revision is an ordinary string outside the wiping allocator, so it is wiped by hand before
  // being dropped.
  if (revision) wipe_string(*revision);
  revision.reset();
}

// The texts are private: the general JSON parser would leave copies of them in freed memory.
std::expected<ContactList, std::string> read_contact_list(std::string_view text) { return BookReader(text).list(); }

std::expected<Book, std::string> read_book(std::string_view text) { return BookReader(text).book(); }

std::expected<Envelope, std::string> read_envelope_json(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  // A name's position is the index used below: 0 for the version, 1 to 5 for the texts in the
  // order of targets.
  strict_record::Reader r(*parsed, "struct Envelope",
                          {{"version"}, {"provider"}, {"revision"}, {"wrapped"}, {"nonce"}, {"ciphertext"}});
  Envelope e;
  if (auto v = r.u8(0)) e.version = *v;
  std::string* const targets[] = {&e.provider, &e.revision, &e.wrapped, &e.nonce, &e.ciphertext};
  for (std::size_t i = 0; i < 5; ++i) {
    // A null pointer ends the filling, and r.ok() after the loop decides whether the envelope is
    // returned at all.
    const std::string* text_value = r.string(i + 1);
    if (text_value == nullptr) break;
    *targets[i] = *text_value;
  }
  if (!r.ok()) return std::unexpected(*r.error());
  return e;
}

std::optional<Secret> write_contact(const Contact& contact) {
  json_text::Writer w;
  write_contact_to(w, contact);
  return std::move(w).finish();
}

std::optional<Secret> write_book(const Book& book) {
  json_text::Writer w;
  w.begin_object();
  w.key("contacts");
  w.begin_array();
  for (const auto& c : book.contacts) write_contact_to(w, c);
  w.end_array();
  w.key("revision");
  // An absent revision is written as null, not left out, which gives an empty book the form of
  // kEmptyBookJson.
  if (book.revision)
    w.string(*book.revision);
  else
    w.null();
  w.end_object();
  return std::move(w).finish();
}

std::optional<std::string> write_envelope(const Envelope& e) {
  json_text::Writer w;
  w.begin_object();
  w.key("version");
  w.number(static_cast<std::uint64_t>(e.version));
  w.key("provider");
  w.string(e.provider);
  w.key("revision");
  w.string(e.revision);
  w.key("wrapped");
  w.string(e.wrapped);
  w.key("nonce");
  w.string(e.nonce);
  w.key("ciphertext");
  w.string(e.ciphertext);
  w.end_object();
  auto text = std::move(w).finish();
  if (!text) return std::nullopt;
  // Copying out of the wiped buffer into a plain string is acceptable here because an envelope
  // holds no secrets.
  return std::string(text->view());
}

}  // namespace velmorant::contacts_store
