#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/base_directory.hpp"
#include "host/core/input_gate.hpp"

namespace velmorant::host {
namespace {

// A script of input and page reports, written one step per character:
//   k  a key event          p  a pointer press         m  other pointer input (motion, release)
//   0-9  the page reports that many keys since its document started
//   R  a new document       G  the bound passed with no progress
// The result names the events in the order they reached the view (each by its letter and its
// position in the script), so a wrong order reads at once.
std::string run(std::string_view script) {
  InputGate gate;
  std::vector<std::string> labels;
  std::string out;
  auto deliver = [&](InputGate::Id id) { out += labels[id] + " "; };
  auto drain = [&] {
    while (auto id = gate.next_ready()) deliver(*id);
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == 'k' || c == 'p' || c == 'm') {
      const InputKind kind = c == 'k' ? InputKind::Key : c == 'p' ? InputKind::Press : InputKind::Pointer;
      const InputGate::Id id = labels.size();
      char label[24];
      std::snprintf(label, sizeof label, "%c%zu", c, i);
      labels.emplace_back(label);
      if (gate.admit(kind, id)) deliver(id);
    } else if (c >= '0' && c <= '9') {
      gate.page_received(static_cast<std::uint64_t>(c - '0'));
      drain();
    } else if (c == 'R') {
      gate.page_restarted();
      drain();
    } else if (c == 'G') {
      gate.give_up();
      drain();
    }
  }
  if (gate.holding()) out += "| held " + std::to_string(gate.held_count());
  return out;
}

TEST(InputGate, APressWaitsForTheKeysBeforeItAndNothingOvertakesIt) {
  struct Case {
    const char* script;
    const char* delivered;
  } cases[] = {
      // no key on its way: a press goes at once
      {"pm", "p0 m1 "},
      {"k1p", "k0 p2 "},
      // the press (and all after it, keys too) waits until the page has both keys
      {"kkp", "k0 k1 | held 1"},
      {"kkp1", "k0 k1 | held 1"},
      {"kkp12", "k0 k1 p2 "},
      {"kkpmkm2", "k0 k1 p2 m3 k4 | held 1"},
      {"kkpmkm23", "k0 k1 p2 m3 k4 m5 "},
      // motion with nothing held is never delayed, keys or not
      {"kkm", "k0 k1 m2 "},
      // keys behind a held press keep their place; a second press waits for them
      {"kpkp", "k0 | held 3"},
      {"kpkp1", "k0 p1 k2 | held 1"},
      {"kpkp12", "k0 p1 k2 p3 "},
      // a page that never reports: the bound lets everything go, and later presses are not held
      {"kkpkG", "k0 k1 p2 k3 "},
      {"kkpGkp", "k0 k1 p2 k4 | held 1"},
      {"kkpGkp3", "k0 k1 p2 k4 p5 "},
      // keys the page got from elsewhere (automation) leave no debt: a later press goes at once
      {"k5p", "k0 p2 "},
      {"5kk7p", "k1 k2 p4 "},
      // a new document starts both counts again
      {"kkR p", "k0 k1 p4 "},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.delivered) << c.script;
}

TEST(BaseDirectory, OnlyTheApplicationDataFolderIsAnswered) {
  struct Case {
    const char* args;
    bool answered;
  } cases[] = {
      {R"({"directory":14})", true},
      {R"({"directory":14,"path":null})", true},
      {R"({"directory":14,"path":""})", true},
      {R"({"directory":14,"path":"../x"})", false},
      {R"({"directory":21})", false},
      {R"({"directory":"14"})", false},
      {R"({"directory":14.5})", false},
      {R"({})", false},
      {R"([14])", false},
      {R"(not json)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(asks_for_app_data_dir(c.args), c.answered) << c.args;
}

}  // namespace
}  // namespace velmorant::host
