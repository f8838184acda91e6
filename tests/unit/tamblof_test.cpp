// The query window's whole life on the fake front end: start-up, OK, refused answers and every way of ending.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "types/exitstatus.h"
#include "platform/fake/fake.h"
#include "window/tamblof.h"

namespace tamblo {
namespace {

using platform::Control;

// Spaces are trimmed at both ends before the characters are counted against minlen, but tabs and
// inner spaces count. " 123…" of 40 characters trims to 39 and fails at 40, and three CJK
// characters count as 3.
TEST(CheckAnswr, CountsTheTrimmedAnswer) {
  const struct {
    const char* answer;
    int minlen;
    bool ok;
  } rows[] = {
      {"", 1, false},          {"   ", 1, false},       {"a", 1, true},           {"ab", 3, false},
      {"  ab  ", 3, false},    {"abc", 3, true},        {" abc", 3, true},        {"a b", 3, true},
      {"\tab", 3, true},       {"日本語", 3, true},       {"日本", 3, false},         {"😀😀😀", 3, true},
      {"0123456789012345678901234567890123456789", 40, true},
      {" 123456789012345678901234567890123456789", 40, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("'") + row.answer + "' minlen " + std::to_string(row.minlen));
    EXPECT_EQ(CheckAnswr(FromUtf8(row.answer), row.minlen), row.ok);
  }
}

// Tamblo's whole life on the fake front end: the command tail, then what the user does while the window waits.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }

  // Runs Tamblo as main does and returns its exit status, whether Run returned it or the program ended.
  int RunTamblo(const Text& tail, const std::vector<fake::Action>& script = {}) {
    ui().script.assign(script.begin(), script.end());
    int returned = -1;
    // returned stays -1 when the program ended instead of returning; the status it ended with is
    // used then.
    const std::optional<int> ended = fake::EndStatusOf([&] { returned = form_.Run(tail); });
    return ended.value_or(returned);
  }

  static fake::State& ui() { return fake::Fake(); }

  TAMBLOf form_;
};

// Closing at once still shows the window as start-up left it: prompt set, no message, answer
// masked, focus in the box.
TEST_F(Lifecycle, StartUpShowsThePromptMaskedAndEmptyWithTheFocusInTheBox) {
  EXPECT_EQ(RunTamblo(U"[Your name?] [notify-send Hello]", {fake::kClose}), kExitClosed);
  EXPECT_TRUE(ui().shown);
  EXPECT_EQ(ui().texts[Control::Prompt], U"Your name?");
  EXPECT_EQ(ui().texts[Control::EMsg], U"");
  EXPECT_TRUE(ui().masked);
  EXPECT_EQ(ui().focus, fake::Focus::Answr);
  EXPECT_EQ(ui().failureBoxes, 0);
}

// P=N shows the answer as typed, while "Y" in either case keeps it masked.
TEST_F(Lifecycle, MaskOptionShowsTheAnswerAsTyped) {
  const struct {
    const char32_t* tail;
    bool masked;
  } rows[] = {{U"[Name] [prog] [P=N]", false}, {U"[Name] [prog] [P=Y]", true}, {U"[Name] [prog] [p=y]", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.tail));
    fake::Reset();
    RunTamblo(row.tail, {fake::kClose});
    EXPECT_EQ(ui().masked, row.masked);
  }
}

// Every way a run ends: what the caller sees (status), whether the failure box came and over what, and whether
// anything was started.
TEST_F(Lifecycle, EachWayOfEndingHasItsStatus) {
  const struct {
    const char* name;
    const char32_t* tail;
    std::vector<fake::Action> script;
    int status;
    int failureBoxes;
    bool windowOpens;
    bool startSucceeds;
    bool boxOverTheWindow;
    bool started;
  } rows[] = {
      {"unreadable command line: the box before any window", U"[Name]", {}, kExitFailed, 1, true, true, false, false},
      {"no window system: the box alone", U"[Name] [prog]", {}, kExitFailed, 1, false, true, false, false},
      {"window closed with an answer typed", U"[Name] [prog]", {fake::Type(U"abc"), fake::kClose}, kExitClosed, 0,
       true, true, false, false},
      {"display lost with an answer typed", U"[Name] [prog]", {fake::Type(U"abc"), fake::kLoseDisplay}, kExitFailed,
       1, true, true, false, false},
      {"answer accepted", U"[Name] [prog]", {fake::Confirm(U"abc")}, kExitStarted, 0, true, true, false, true},
      {"program cannot start", U"[Name] [prog]", {fake::Confirm(U"abc")}, kExitFailed, 1, true, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake::Reset();
    // A window that cannot open stands for a session with no window system: the failure box then
    // comes up on its own.
    ui().windowOpens = row.windowOpens;
    ui().startSucceeds = row.startSucceeds;
    EXPECT_EQ(RunTamblo(row.tail, row.script), row.status);
    EXPECT_EQ(ui().failureBoxes, row.failureBoxes);
    // Whether the failure box came over the open window is checked only for rows where a failure
    // box came.
    if (row.failureBoxes > 0) {
      EXPECT_EQ(ui().windowShownAtFailure, row.boxOverTheWindow);
    }
    EXPECT_EQ(ui().started.has_value(), row.started);
    // Whichever way it ended, no answer is left in the box.
    EXPECT_EQ(ui().texts[Control::Answr], U"");
  }
}

// Three refusals in a row: empty, two characters, and two characters between spaces, which trim to
// two. The message stays up, the box is emptied, the focus returns to it, and closing then starts
// nothing.
TEST_F(Lifecycle, ShortAnswersAreRefusedInsideTheWindowUntilOneIsLongEnough) {
  const int status = RunTamblo(U"[Name] [prog] [L=3]",
                               {fake::Confirm(U""), fake::Confirm(U"ab"), fake::Confirm(U"  ab  "), fake::kClose});
  EXPECT_EQ(status, kExitClosed);
  EXPECT_EQ(ui().texts[Control::Answr], U"");
  EXPECT_EQ(ToUtf8(ui().texts[Control::EMsg]), kInvalidEntry);
  EXPECT_EQ(ui().focus, fake::Focus::Answr);
  EXPECT_FALSE(ui().started.has_value());
  EXPECT_EQ(ui().failureBoxes, 0);
}

// However OK was pressed, a refused answer leaves the box empty and focused: what is typed next is the answer.
TEST_F(Lifecycle, RefusedAnswerLeavesTheBoxEmptyWithTheFocus) {
  const struct {
    const char* name;
    std::vector<fake::Action> refused;
  } rows[] = {
      {"Enter", {fake::Confirm(U"ab")}},
      {"a click on OK", {fake::Type(U"ab"), fake::kClickOK}},
      {"Tab to OK, then space", {fake::Type(U"ab\t ")}},
      {"Tab to OK, then Enter", {fake::Type(U"ab\t\n")}},
      {"twice, by click and by Enter", {fake::Type(U"a"), fake::kClickOK, fake::Confirm(U"b")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake::Reset();
    // Each refused sequence is followed by typing "xyz", and the first run expects the closed
    // status with no close action given.
    std::vector<fake::Action> script = row.refused;
    script.push_back(fake::Type(U"xyz"));
    EXPECT_EQ(RunTamblo(U"[Name] [prog] [L=3]", script), kExitClosed);
    EXPECT_EQ(ToUtf8(ui().texts[Control::EMsg]), kInvalidEntry);
    EXPECT_EQ(ui().focus, fake::Focus::Answr);
    fake::Reset();
    // The same run then confirms with nothing more typed, so the program starts only if the box
    // held just "xyz", which proves the refusal emptied it.
    script.push_back(fake::Confirm(U""));
    EXPECT_EQ(RunTamblo(U"[Name] [prog] [L=3]", script), kExitStarted);
    // value_or gives an empty launch when nothing started, so the check fails on the answer
    // instead of reading an empty optional.
    EXPECT_EQ(ui().started.value_or(platform::Launch{}).answer, U"xyz");
  }
}

// After Run has read L=3, Accepts uses that length: " ab " trims to 2 and is refused, "abc"
// passes.
TEST_F(Lifecycle, AcceptsJudgesByTheCommandLinesLeastLength) {
  EXPECT_EQ(RunTamblo(U"[Code?] [prog] [L=3]", {fake::kClose}), kExitClosed);
  EXPECT_FALSE(form_.Accepts(U" ab "));
  EXPECT_TRUE(form_.Accepts(U"abc"));
}

// A refused "x" sets the message; typing afterwards leaves it, and only an accepted OK clears it.
TEST_F(Lifecycle, MessageStaysUntilTheNextOK) {
  // Typing alone leaves the message in place.
  RunTamblo(U"[Name] [prog] [L=3]", {fake::Confirm(U"x"), fake::Type(U"ty"), fake::kClose});
  EXPECT_EQ(ToUtf8(ui().texts[Control::EMsg]), kInvalidEntry);
  fake::Reset();
  EXPECT_EQ(RunTamblo(U"[Name] [prog] [L=3]", {fake::Confirm(U"x"), fake::Confirm(U"abc")}), kExitStarted);
  EXPECT_EQ(ui().texts[Control::EMsg], U"");
  EXPECT_EQ(ui().started->answer, U"abc");
}

// The program is trimmed as read from its group, the answer is passed with its spaces, and winmode
// is 1 with W=Y, otherwise 2. After every start the box is empty.
TEST_F(Lifecycle, AcceptedAnswerStartsTheProgramAsTypedAndLeavesTheBoxEmpty) {
  const struct {
    const char* tail;
    const char* answer;
    const char* exepgm;
    const char* command;
    int winmode;
  } rows[] = {
      {"[Colour?] [calc.exe]", "blue", "calc.exe", "calc.exe blue", 2},
      {"[Colour?] [ calc.exe ] [L=4]", " blue ", "calc.exe", "calc.exe  blue ", 2},
      {"[Colour?] [prog /s] [W=Y]", "x", "prog /s", "prog /s x", 1},
      {"[Colour?] [prog] [w=y] [L=3]", "日本語", "prog", "prog 日本語", 1},
      {"[Secret?] [prog] [L=3]", "correct horse battery staple", "prog", "prog correct horse battery staple", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tail);
    fake::Reset();
    EXPECT_EQ(RunTamblo(FromUtf8(row.tail), {fake::Confirm(FromUtf8(row.answer))}), kExitStarted);
    ASSERT_TRUE(ui().started.has_value());
    EXPECT_EQ(ToUtf8(ui().started->command), row.command);
    EXPECT_EQ(ToUtf8(ui().started->answer), row.answer);
    EXPECT_EQ(ToUtf8(ui().started->exepgm), row.exepgm);
    EXPECT_EQ(ui().started->winmode, row.winmode);
    EXPECT_EQ(ui().failureBoxes, 0);
    EXPECT_EQ(ui().texts[Control::Answr], U"");
  }
}

// The box holds one line of at most 40 characters, so with L=40 only 40 characters without spaces around pass.
TEST_F(Lifecycle, TheAnswerIsWhatTheBoxHolds) {
  const Text forty(40, U'x');
  const struct {
    const char* name;
    std::vector<fake::Action> script;
    std::optional<Text> started;
  } rows[] = {
      {"40 typed", {fake::Confirm(forty)}, forty},
      {"45 typed: the box keeps the first 40", {fake::Confirm(forty + U"yyyyy")}, forty},
      {"a leading space leaves room for 39", {fake::Confirm(U" " + forty)}, std::nullopt},
      {"39 and a trailing space", {fake::Confirm(forty.substr(1) + U" ")}, std::nullopt},
      {"pasted over two lines: the first line", {fake::Paste(forty + U"\n" + forty), fake::Confirm(U"")}, forty},
      {"pasted 39 and a line break: one short", {fake::Paste(U"\n"), fake::Paste(forty.substr(1) + U"\ny"),
                                                 fake::Confirm(U"")}, std::nullopt},
  };
  // With L=40 only a box holding exactly 40 characters, none of them edge spaces, is accepted. In
  // the last row the first paste adds nothing, since it is cut at its line break, and the second
  // adds only 39 characters, so the empty confirm is refused.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake::Reset();
    RunTamblo(U"[Name] [prog] [L=40]", row.script);
    // A program starts only for rows that give an answer, and then with exactly that answer.
    EXPECT_EQ(ui().started.has_value(), row.started.has_value());
    if (row.started) {
      EXPECT_EQ(ui().started.value_or(platform::Launch{}).answer, *row.started);
    }
  }
}

}  // namespace
}  // namespace tamblo
