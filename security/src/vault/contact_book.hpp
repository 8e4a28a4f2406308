#pragma once
// The contact book's records: a contact, the book (contacts and revision), the contact list
// the page hands in, and the stored file's envelope; their strict JSON readers and compact
// writers. Contacts and books wipe their texts when released.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.hpp"
#include "common/wipe.hpp"

namespace velmorant::contacts_store {

// One entry of the book. Move-only (clone() for an explicit copy); each text is wiped over
// its whole buffer when the contact is released or moved from.
struct Contact {
  std::string id;
  std::string name;
  std::string private_address;
  std::string bitcoin_address;
  std::string network;

  Contact() = default;
  Contact(std::string_view id, std::string_view name, std::string_view private_address,
          std::string_view bitcoin_address, std::string_view network);
  Contact(Contact&& other) noexcept;
  Contact& operator=(Contact&& other) noexcept;
  Contact(const Contact&) = delete;
  Contact& operator=(const Contact&) = delete;
  ~Contact();

  Contact clone() const;
  void wipe() noexcept;
  friend bool operator==(const Contact&, const Contact&) = default;
};

// A list whose buffer is wiped over its whole capacity when it is freed.
using ContactList = std::vector<Contact, WipingAllocator<Contact>>;

// The plaintext of a book file. Move-only; wipes its contacts and revision when released.
struct Book {
  ContactList contacts;
  std::optional<std::string> revision;  // 64 lowercase hex digits; none for a new book

  Book() = default;
  Book(ContactList contacts, std::optional<std::string> revision);
  Book(Book&& other) noexcept;
  Book& operator=(Book&& other) noexcept;
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;
  ~Book();

  void wipe() noexcept;
};

// The content of a book file. Holds no secrets.
struct Envelope {
  std::uint8_t version = 2;
  std::string provider;
  std::string revision;
  std::string wrapped;
  std::string nonce;
  std::string ciphertext;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

inline constexpr std::uint8_t kEnvelopeVersion = 2;

// Strict readers; a failure is the reader's message.
std::expected<ContactList, std::string> read_contact_list(std::string_view text);
std::expected<Book, std::string> read_book(std::string_view text);
std::expected<Envelope, std::string> read_envelope_json(std::string_view text);

// Compact writers, keys in record order. nullopt when a text is not valid UTF-8.
std::optional<Secret> write_contact(const Contact& contact);
std::optional<Secret> write_book(const Book& book);
std::optional<std::string> write_envelope(const Envelope& envelope);

// {"contacts":[],"revision":null}
inline constexpr std::string_view kEmptyBookJson = R"({"contacts":[],"revision":null})";

}  // namespace velmorant::contacts_store
