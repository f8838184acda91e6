// Faults found by review, lint and fuzzing, each kept as the test that first showed it.
#include <gtest/gtest.h>

#include <cstddef>

#include "invocation/exitstatus.h"
#include "platform/fake/fake.h"
#include "start/startpgm.h"
#include "window/tamblof.h"

namespace tamblo {
namespace {

using platform::Control;

struct StartOutcome {
  const char* name = "";
  bool startSucceeds = true;
  int status = kExitStarted;
};

constexpr StartOutcome kOutcomes[] = {{"started", true, kExitStarted}, {"start failed", false, kExitFailed}};

// Runs f, which must end the program, and returns the status it ended with.
template <typename F>
int StatusOf(F f) {
  try {
    f();
  } catch (const fake::ProgramEnded& ended) {
    return ended.status;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

// An accepted answer left the answer box holding it while the program was started and, when the start
// failed, all the while the failure box was up.
TEST(Regressions, AcceptedAnswerLeavesTheAnswerBoxEmpty) {
  for (const StartOutcome& outcome : kOutcomes) {
    SCOPED_TRACE(outcome.name);
    fake::Reset(U"[Name] [prog] [L=3]");
    TAMBLOf form;
    form.Form_Load();
    fake::Fake().startSucceeds = outcome.startSucceeds;
    fake::Fake().texts[Control::Answr] = U"correct horse battery staple";
    EXPECT_EQ(StatusOf([&] { form.OKbut_Click(); }), outcome.status);
    ASSERT_TRUE(fake::Fake().started.has_value());
    EXPECT_EQ(fake::Fake().started->answer, U"correct horse battery staple");
    EXPECT_EQ(fake::Fake().texts[Control::Answr], U"");
  }
}

// StartPgm wiped its own copies of the answer but left the caller's, which the program never reaches again.
TEST(Regressions, StartPgmWipesTheAnswerItIsGiven) {
  for (const StartOutcome& outcome : kOutcomes) {
    SCOPED_TRACE(outcome.name);
    fake::Reset();
    fake::Fake().startSucceeds = outcome.startSucceeds;
    parmset parms;
    parms.prompt = U"Name";
    parms.exepgm = U"prog";
    Text answer = U"correct horse battery staple";
    const char32_t* data = answer.data();
    const std::size_t size = answer.size();
    EXPECT_EQ(StatusOf([&] { StartPgm(parms, answer); }), outcome.status);
    ASSERT_TRUE(fake::Fake().started.has_value());
    EXPECT_EQ(fake::Fake().started->command, U"prog correct horse battery staple");
    EXPECT_TRUE(answer.empty());
    EXPECT_EQ(Text(data, size), Text(size, U'\0'));
  }
}

// Closing the window left a typed answer in the box, for each front end to remember to wipe.
TEST(Regressions, ClosingTheWindowLeavesTheAnswerBoxEmpty) {
  fake::Reset(U"[Name] [prog]");
  TAMBLOf form;
  form.Form_Load();
  fake::Fake().texts[Control::Answr] = U"half a secret";
  form.Form_Unload();
  EXPECT_EQ(fake::Fake().texts[Control::Answr], U"");
  EXPECT_FALSE(fake::Fake().started.has_value());
}

}  // namespace
}  // namespace tamblo
