#include <gtest/gtest.h>

#include <string>

#include "invocation/exitstatus.h"
#include "platform/fake/fake.h"
#include "window/tamblof.h"

namespace tamblo {
namespace {

using platform::Control;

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

// A query window after start-up on the given command tail.
class QueryWindow : public ::testing::Test {
 protected:
  void Load(const Text& tail) {
    fake::Reset(tail);
    form_.Form_Load();
  }

  // Types the answer and presses OK; returns the status the program ended with, or -1 when it kept waiting.
  int Answer(const Text& answer) {
    fake::Fake().texts[Control::Answr] = answer;
    try {
      form_.OKbut_Click();
    } catch (const fake::ProgramEnded& ended) {
      return ended.status;
    }
    return -1;
  }

  static fake::State& ui() { return fake::Fake(); }

  TAMBLOf form_;
};

TEST_F(QueryWindow, LoadShowsThePromptMaskedAndEmpty) {
  Load(U"[Your name?] [notify-send Hello]");
  EXPECT_EQ(ui().texts[Control::Prompt], U"Your name?");
  EXPECT_EQ(ui().texts[Control::Answr], U"");
  EXPECT_EQ(ui().texts[Control::EMsg], U"");
  EXPECT_TRUE(ui().masked);
  EXPECT_EQ(ui().failureBoxes, 0);
}

TEST_F(QueryWindow, MaskOptionShowsTheAnswerAsTyped) {
  Load(U"[Name] [prog] [P=N]");
  EXPECT_FALSE(ui().masked);
  Load(U"[Name] [prog] [P=Y]");
  EXPECT_TRUE(ui().masked);
}

TEST_F(QueryWindow, UnreadableCommandLineFailsBeforeTheWindowShows) {
  fake::Reset(U"[Name]");
  try {
    platform::Run(form_, 0, nullptr);
    FAIL() << "start-up went on after an unreadable command line";
  } catch (const fake::ProgramEnded& ended) {
    EXPECT_EQ(ended.status, kExitFailed);
  }
  EXPECT_EQ(ui().failureBoxes, 1);
  EXPECT_FALSE(ui().shown);
}

TEST_F(QueryWindow, ShortAnswerIsRefusedInsideTheWindow) {
  Load(U"[Name] [prog] [L=3]");
  for (const Text& answer : {Text(U""), Text(U"ab"), Text(U"  ab  ")}) {
    SCOPED_TRACE(ToUtf8(answer));
    ui().focus = Control::OKbut;
    EXPECT_EQ(Answer(answer), -1);
    EXPECT_EQ(ui().texts[Control::Answr], U"");
    EXPECT_EQ(ToUtf8(ui().texts[Control::EMsg]), "---> Invalid entry");
    EXPECT_EQ(ui().focus, Control::Answr);
    EXPECT_FALSE(ui().started.has_value());
  }
}

TEST_F(QueryWindow, MessageStaysUntilTheNextOK) {
  Load(U"[Name] [prog] [L=3]");
  Answer(U"x");
  ui().texts[Control::Answr] = U"ty";  // typing alone leaves the message in place
  EXPECT_EQ(ToUtf8(ui().texts[Control::EMsg]), "---> Invalid entry");
  EXPECT_EQ(Answer(U"abc"), kExitStarted);
  EXPECT_EQ(ui().texts[Control::EMsg], U"");
}

TEST_F(QueryWindow, AcceptedAnswerStartsTheProgramAsTyped) {
  const struct {
    const char* tail;
    const char* answer;
    const char* command;
    int winmode;
  } rows[] = {
      {"[Colour?] [calc.exe]", "blue", "calc.exe blue", 2},
      {"[Colour?] [calc.exe] [L=4]", " blue ", "calc.exe  blue ", 2},
      {"[Colour?] [prog /s] [W=Y]", "x", "prog /s x", 1},
      {"[Colour?] [prog] [w=y] [L=3]", "日本語", "prog 日本語", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tail);
    Load(FromUtf8(row.tail));
    EXPECT_EQ(Answer(FromUtf8(row.answer)), kExitStarted);
    ASSERT_TRUE(ui().started.has_value());
    EXPECT_EQ(ToUtf8(ui().started->command), row.command);
    EXPECT_EQ(ToUtf8(ui().started->answer), row.answer);
    EXPECT_EQ(ui().started->exepgm, form_.Parms().exepgm);
    EXPECT_EQ(ui().started->winmode, row.winmode);
    EXPECT_EQ(ui().failureBoxes, 0);
  }
}

TEST_F(QueryWindow, ProgramThatCannotStartEndsInTheFailureBox) {
  Load(U"[Name] [/nonexistent/prog]");
  ui().startSucceeds = false;
  EXPECT_EQ(Answer(U"abc"), kExitFailed);
  EXPECT_EQ(ui().failureBoxes, 1);
}

TEST_F(QueryWindow, ClosingTheWindowStartsNothing) {
  Load(U"[Name] [prog]");
  form_.Form_Unload();
  EXPECT_FALSE(ui().started.has_value());
  EXPECT_FALSE(ui().endStatus.has_value());
  EXPECT_EQ(ui().failureBoxes, 0);
}

}  // namespace
}  // namespace tamblo
