// The contact book's readers on arbitrary text: they never crash, and whatever they accept
// is written back and read again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vault/contact_book.hpp"
#include "vault/contact_rules.hpp"

using namespace velmorant::contacts_store;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void round_trip(const Book& book) {
  const auto text = write_book(book);
  if (!text) return;  // a text that is not UTF-8 cannot come from the reader
  const auto again = read_book(text->view());
  check(again.has_value());
  check(again->contacts.size() == book.contacts.size());
  for (std::size_t i = 0; i < book.contacts.size(); ++i) check(again->contacts[i] == book.contacts[i]);
  check(again->revision == book.revision);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto list = read_contact_list(text)) {
    (void)validate_contacts(*list);
    Book book(std::move(*list), std::nullopt);
    round_trip(book);
  }
  if (auto book = read_book(text)) {
    (void)validate_contacts(book->contacts);
    round_trip(*book);
  }
  if (auto envelope = read_envelope_json(text)) {
    const auto written = write_envelope(*envelope);
    check(written.has_value());
    check(read_envelope_json(*written) == *envelope);
  }
  return 0;
}
