#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/base_directory.hpp"
#include "host/core/input_gate.hpp"
#include "host/core/key_echo.hpp"

namespace velmorant::host {
namespace {

// A script of input and page reports, one step per character (spaces are for reading):
//   k  a key event      p  a pointer press      u  a pointer release      m  motion (not counted)
//   #  a grab (a menu, a dialog) comes up, or goes: while it stands, new input does not reach
//      the page, and a held event at the head is dropped
//   KB (two digits)  the page reports K key events and B button events since its document started
//   D  the next report comes from a new document (the first one has said it started, with 00)
//   ?  the page is asked for its counts      !KB  it answers with them
//   G  the last bound passed with neither answer nor progress
// The result names the events in the order they reached the view (each by its letter and its
// position in the script; "-" before a dropped one), what a new document was told is stale, and
// what a probe's answer led to, so a wrong order reads at once.
std::string run(std::string_view script) {
  InputGate gate;
  std::vector<std::string> labels;
  std::string out;
  bool grab = false;
  std::uint64_t document = 1;
  auto drain = [&] {
    while (auto next = gate.next_ready(!grab)) out += (next->deliver ? "" : "-") + labels[next->id] + " ";
  };
  auto counts = [&](std::size_t i) {
    return std::pair<std::uint64_t, std::uint64_t>(script[i] - '0', script[i + 1] - '0');
  };
  auto report = [&](std::size_t i) {
    const auto [keys, buttons] = counts(i);
    const InputGate::Heard heard = gate.page_received(document, keys, buttons);
    if (heard.stale_keys) out += "stale" + std::to_string(*heard.stale_keys) + " ";
  };
  gate.page_received(document, 0, 0);  // the first document says it has started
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
      if (gate.admit(kind, id, !grab)) out += labels[id] + " ";
    } else if (c >= '0' && c <= '9' && i + 1 < script.size()) {
      report(i);
      ++i;
      drain();
    } else if (c == '#') {
      grab = !grab;
    } else if (c == 'D') {
      ++document;
    } else if (c == '?') {
      gate.probe_sent();
    } else if (c == '!' && i + 2 < script.size()) {
      report(i + 1);
      i += 2;
      switch (gate.probe_answered()) {
        case InputGate::AfterProbe::Wait: out += "wait "; break;
        case InputGate::AfterProbe::AskAgain: out += "ask "; break;
        case InputGate::AfterProbe::GaveUp: out += "gave-up "; break;
      }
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
      // input the page got from elsewhere (automation) leaves no debt: a later click goes at once
      {"k 50 p", "k0 p5 "},
      {"kk 72 pkk", "k0 k1 p6 | held 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.delivered) << c.script;
}

// A page that is only slow keeps its input held; only a page that answers without progress, or
// one that hangs past the last bound, lets it go unconfirmed.
TEST(InputGate, HeldInputWaitsForAPageThatIsAliveAndGoesOnForOneThatWillNotReport) {
  struct Case {
    const char* script;
    const char* delivered;
  } cases[] = {
      // asked, and no answer yet (the page is stopped or busy): held, however long
      {"kkpu ?", "k0 k1 | held 2"},
      // the page moved on while it was asked: keep waiting for the rest
      {"kkpu ? !10", "k0 k1 wait | held 2"},
      {"kkpu ? 10 !10", "k0 k1 wait | held 2"},
      // it answers without progress: asked once more (WebKit may have had the next key queued
      // behind the answer); progress then keeps it waiting
      {"kkpu 10 ? !10", "k0 k1 ask | held 2"},
      {"kkpu 10 ? !10 ? !20", "k0 k1 ask wait p2 u3 "},
      // twice without progress: what is owed will not come; held input goes on, and later
      // input is not held for it
      {"kkpu 10 ? !10 ? !10", "k0 k1 ask gave-up p2 u3 "},
      {"kkpu ? !00 ? !00 kp", "k0 k1 ask gave-up p2 u3 | held 2"},
      {"kkpu ? !00 ? !00 02 kp", "k0 k1 ask gave-up p2 u3 k20 | held 1"},
      // progress between two quiet answers starts the count again
      {"kkkpu 10 ? !10 20 ? !20", "k0 k1 k2 ask ask | held 2"},
      // neither answer nor progress until the last bound: everything held goes, in order
      {"kkpuk G", "k0 k1 p2 u3 | held 1"},
      {"kkpuk G G", "k0 k1 p2 u3 k4 "},
      {"kkpu G 02 kp", "k0 k1 p2 u3 k10 | held 1"},
      {"kkpu G 02 kp 12", "k0 k1 p2 u3 k10 p11 "},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.delivered) << c.script;
}

// Only input that reaches the page is owed, and held input goes only where it was aimed.
TEST(InputGate, InputAGrabTakesIsNotOwedAndHeldInputIsNotHandedToIt) {
  struct Case {
    const char* script;
    const char* delivered;
  } cases[] = {
      // the release of a right click goes to the menu it opened, Escape too: typing after the
      // menu closed is not held for them
      {"p 01 #u k# kk", "p0 u6 k8 k11 k12 "},
      // a click on the window under a modal dialog, then a click into a field: neither waits
      {"#pu# pu kk", "p1 u2 p5 u6 | held 2"},
      {"#pu# pu kk 02", "p1 u2 p5 u6 k8 k9 "},
      // keys typed after a click that opens a dialog: dropped, not handed to the dialog
      {"pukk # 02", "p0 u1 -k2 -k3 "},
      {"pukk # 02 # k", "p0 u1 -k2 -k3 k12 "},
      // the dialog is up before the page has the click: the keys are dropped at once
      {"pukk #", "p0 u1 | held 2"},
      {"pukk # 01", "p0 u1 -k2 -k3 "},
      // a press after keys, with a dialog in between, is dropped too; the keys stay owed
      {"kkpu # 20", "k0 k1 -p2 -u3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.delivered) << c.script;
}

// Keys handed over for one document that were still on their way when the next one started were
// meant for the old one: the new document is told to swallow them, and a click after them still
// waits for them.
TEST(InputGate, KeysOwedToTheLastDocumentAreStaleInTheNext) {
  struct Case {
    const char* script;
    const char* delivered;
  } cases[] = {
      {"kkkk 20 D00", "k0 k1 k2 k3 stale2 "},
      {"kkkk 40 D00", "k0 k1 k2 k3 stale0 "},
      {"kkkkpu 20 D00", "k0 k1 k2 k3 stale2 | held 2"},
      {"kkkkpu 20 D00 10", "k0 k1 k2 k3 stale2 | held 2"},
      {"kkkkpu 20 D00 20", "k0 k1 k2 k3 stale2 p4 u5 "},
      // the counts go on across documents: the new one's keys are new progress
      {"kk 20 D00 kpu 10", "k0 k1 stale0 k10 p11 u12 "},
      // nothing typed before the first document: nothing stale
      {"D00 kk", "stale0 k4 k5 "},
      // the old document's buttons are owed as before: keys wait until the new one reports them
      {"pukk 01 D01", "p0 u1 stale0 k2 k3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.delivered) << c.script;
}

// An input method that declines a key puts the same event back into GDK's queue: the window reads
// it twice, and counts it once.
TEST(KeyEcho, AKeyPutBackIsKnownAndOnlyThat) {
  constexpr int press = 8, release = 9;  // GDK's numbers; any two differ
  KeyEcho echo;
  EXPECT_FALSE(echo.read_again({press, 1000, 38}));
  EXPECT_TRUE(echo.read_again({press, 1000, 38}));     // the same event, put back
  EXPECT_FALSE(echo.read_again({release, 1000, 38}));  // its release is an event of its own
  EXPECT_FALSE(echo.read_again({press, 1001, 38}));    // the key again, later: a new event
  EXPECT_FALSE(echo.read_again({press, 1000, 39}));    // another key at the same time
  EXPECT_FALSE(echo.read_again({press, 0, 40}));       // without a time nothing is an echo
  EXPECT_FALSE(echo.read_again({press, 0, 40}));
  // a put-back copy comes after a round trip to the input method, behind a fast burst's keys
  for (std::uint32_t t = 2000; t < 2100; ++t) {
    EXPECT_FALSE(echo.read_again({press, t, 50}));
    EXPECT_FALSE(echo.read_again({release, t, 50}));
  }
  for (std::uint32_t t = 2000; t < 2100; ++t) EXPECT_TRUE(echo.read_again({press, t, 50})) << t;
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
