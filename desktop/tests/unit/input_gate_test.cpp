#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/base_directory.hpp"
#include "host/core/input_gate.hpp"

namespace velmorant::host {
namespace {

// A script of input and page reports, one step per character (spaces are for reading):
//   k  a key event      p  a pointer press      u  a pointer release      m  motion (not counted)
//   KB (two digits)  the page reports K key events and B button events since its document started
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
    if (c == 'k' || c == 'p' || c == 'u' || c == 'm') {
      const InputKind kind = c == 'k'   ? InputKind::Key
                             : c == 'p' ? InputKind::Press
                             : c == 'u' ? InputKind::Release
                                        : InputKind::Pointer;
      const InputGate::Id id = labels.size();
      char label[24];
      std::snprintf(label, sizeof label, "%c%zu", c, i);
      labels.emplace_back(label);
      if (gate.admit(kind, id)) deliver(id);
    } else if (c >= '0' && c <= '9' && i + 1 < script.size()) {
      gate.page_received(static_cast<std::uint64_t>(c - '0'), static_cast<std::uint64_t>(script[i + 1] - '0'));
      ++i;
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

TEST(InputGate, NeitherKeysNorClicksOvertakeWhatCameBefore) {
  struct Case {
    const char* script;
    const char* delivered;
  } cases[] = {
      // nothing of the other kind on its way: everything goes at once
      {"pumpu", "p0 u1 m2 p3 u4 "},
      {"kkkk", "k0 k1 k2 k3 "},
      {"kk 20 pu", "k0 k1 p6 u7 "},
      // a click after keys waits until the page has both keys; all after it waits behind it
      {"kkpu", "k0 k1 | held 2"},
      {"kkpu 10", "k0 k1 | held 2"},
      {"kkpu 10 20", "k0 k1 p2 u3 "},
      {"kkpumk 20", "k0 k1 p2 u3 m4 | held 1"},
      {"kkpumk 20 22", "k0 k1 p2 u3 m4 k5 "},
      // keys after a click wait until the page has its press and release (motion never waits)
      {"pukk", "p0 u1 | held 2"},
      {"pukk 01", "p0 u1 | held 2"},
      {"pukk 02", "p0 u1 k2 k3 "},
      {"pmm", "p0 m1 m2 "},
      // keys, a click, keys, a click: each waits for the one before
      {"kpukpu", "k0 | held 5"},
      {"kpukpu 10", "k0 p1 u2 | held 3"},
      {"kpukpu 10 12", "k0 p1 u2 k3 | held 2"},
      {"kpukpu 10 12 22", "k0 p1 u2 k3 p4 u5 "},
      // a page that never reports: after the bound everything held goes, in order; later input
      // is not held for what the page never confirmed
      {"kkpuk G", "k0 k1 p2 u3 | held 1"},
      {"kkpuk G G", "k0 k1 p2 u3 k4 "},
      {"kkpu G 02 kp", "k0 k1 p2 u3 k10 | held 1"},
      {"kkpu G 02 kp 12", "k0 k1 p2 u3 k10 p11 "},
      // input the page got from elsewhere (automation) leaves no debt: a later click goes at once
      {"k 50 p", "k0 p5 "},
      {"kk 72 pkk", "k0 k1 p6 | held 2"},
      // a new document starts every count again
      {"kk R p", "k0 k1 p5 "},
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
