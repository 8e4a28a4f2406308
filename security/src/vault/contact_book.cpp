#include "vault/contact_book.hpp"

#include "common/json.hpp"
#include "vault/json_text_writer.hpp"
#include "vault/strict_record.hpp"

namespace velmorant::contacts_store {
namespace {

// Moves a text and wipes what the move leaves behind in the source.
void move_text(std::string& to, std::string& from) noexcept {
  wipe_string(to);
  to.swap(from);
  wipe_string(from);
}

std::expected<Contact, std::string> contact_from(const json::Value& value) {
  strict_record::Reader r(value, "struct Contact",
                          {{"id"}, {"name"}, {"privateAddress"}, {"bitcoinAddress"}, {"network"}});
  Contact c;
  std::string* const targets[] = {&c.id, &c.name, &c.private_address, &c.bitcoin_address, &c.network};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string* text = r.string(i);
    if (text == nullptr) break;
    targets[i]->assign(*text);
  }
  if (!r.ok()) return std::unexpected(*r.error());
  return c;
}

std::expected<ContactList, std::string> contacts_from(const json::Value& array) {
  ContactList list;
  list.reserve(array.size());
  for (const auto& element : array) {
    auto c = contact_from(element);
    if (!c) return std::unexpected(std::move(c.error()));
    list.push_back(std::move(*c));
  }
  return list;
}

// Parses a text that held private data; the document's strings are wiped before it goes.
struct WipedDocument {
  json::Value value;
  ~WipedDocument() { strict_record::wipe_strings(value); }
};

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

Contact::Contact(Contact&& other) noexcept { *this = std::move(other); }

Contact& Contact::operator=(Contact&& other) noexcept {
  if (this != &other) {
    move_text(id, other.id);
    move_text(name, other.name);
    move_text(private_address, other.private_address);
    move_text(bitcoin_address, other.bitcoin_address);
    move_text(network, other.network);
  }
  return *this;
}

Contact::~Contact() { wipe(); }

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
    wipe();
    contacts.swap(other.contacts);
    if (other.revision) {
      revision.emplace();
      move_text(*revision, *other.revision);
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
  if (revision) wipe_string(*revision);
  revision.reset();
}

std::expected<ContactList, std::string> read_contact_list(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  WipedDocument doc{std::move(*parsed)};
  if (!doc.value.is_array())
    return std::unexpected("invalid type: " + json::type_phrase(doc.value) + ", expected a sequence");
  return contacts_from(doc.value);
}

std::expected<Book, std::string> read_book(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  WipedDocument doc{std::move(*parsed)};
  strict_record::Reader r(doc.value, "struct Book", {{"contacts"}, {"revision", true}});
  const json::Value* array = r.array(0);
  const std::string* revision = r.string_or_null(1);
  if (!r.ok()) return std::unexpected(*r.error());
  auto contacts = contacts_from(*array);
  if (!contacts) return std::unexpected(std::move(contacts.error()));
  Book book;
  book.contacts = std::move(*contacts);
  if (revision != nullptr) book.revision.emplace(*revision);
  return book;
}

std::expected<Envelope, std::string> read_envelope_json(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  strict_record::Reader r(*parsed, "struct Envelope",
                          {{"version"}, {"provider"}, {"revision"}, {"wrapped"}, {"nonce"}, {"ciphertext"}});
  Envelope e;
  if (auto v = r.u8(0)) e.version = *v;
  std::string* const targets[] = {&e.provider, &e.revision, &e.wrapped, &e.nonce, &e.ciphertext};
  for (std::size_t i = 0; i < 5; ++i) {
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
  return std::string(text->view());
}

}  // namespace velmorant::contacts_store
