#pragma once
// Hostile JSON for the readers of outside input: deep nesting, wide objects and arrays, a
// long string; and every reader of outside JSON behind one call, so a test and a benchmark
// can run the same table.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::testing {

struct HostileText {
  std::string name;
  std::string text;
};

// 100,000 nested arrays, 100,000 nested objects, 200,000 members (distinct, and one name
// repeated), 200,000 array elements, and a string of 1 MiB.
std::vector<HostileText> hostile_texts();
// The same shapes, each text about `bytes` long.
std::vector<HostileText> hostile_texts_of_size(std::size_t bytes);

struct OutsideReader {
  std::string name;
  // True when the reader accepted the text.
  std::function<bool(std::string_view)> accepts;
};

// Binding (hash and reader), customer policy, approval envelope and payload, send token (as
// travelled and as JSON), restore grant, profile grant, contact list and book, both intents.
std::vector<OutsideReader> outside_readers();

}  // namespace velmorant::testing
