// Reading the command tail into prompt, program and options, and the failure when it cannot be read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "types/exitstatus.h"
#include "invocation/readparms.h"
#include "platform/fake/fake.h"

namespace tamblo {
namespace {

// Runs ReadParms on a UTF-8 tail; empty when it went through the failure box and status 2.
std::optional<parmset> Read(const std::string& tail) {
  // Resets the fake so that its failure box count starts at zero for each tail.
  fake::Reset();
  parmset parms;
  // Empty when ReadParms returned normally; otherwise the status the program ended with.
  const std::optional<int> ended = fake::EndStatusOf([&] { parms = ReadParms(FromUtf8(tail)); });
  if (!ended) return parms;
  // A tail that cannot be read must end with the failed status after exactly one failure box.
  EXPECT_EQ(*ended, kExitFailed);
  EXPECT_EQ(fake::Fake().failureBoxes, 1);
  return std::nullopt;
}

// The defaults are what a readable tail with no options gives: least length 1, no password
// character, masked, and "N" for the window.
struct Expected {
  std::string prompt;
  std::string exepgm;
  int minlen = 1;
  std::string pwchr;
  bool nomask = false;
  std::string maxwin = "N";
};

struct Row {
  const char* tail = "";
  std::optional<Expected> expected;  // empty: the tail must fail
};

// Compares each field through UTF-8, and fails at once if the tail read or failed when the row
// expected the other.
void Check(const Row& row) {
  SCOPED_TRACE(std::string("tail: ") + row.tail);
  const auto got = Read(row.tail);
  ASSERT_EQ(got.has_value(), row.expected.has_value());
  if (!got) return;
  const Expected& want = *row.expected;
  EXPECT_EQ(ToUtf8(got->prompt), want.prompt);
  EXPECT_EQ(ToUtf8(got->exepgm), want.exepgm);
  EXPECT_EQ(got->minlen, want.minlen);
  EXPECT_EQ(ToUtf8(got->pwchr), want.pwchr);
  EXPECT_EQ(got->nomask, want.nomask);
  EXPECT_EQ(ToUtf8(got->maxwin), want.maxwin);
}

Expected Names(std::string prompt, std::string exepgm) {
  Expected e;
  e.prompt = std::move(prompt);
  e.exepgm = std::move(exepgm);
  return e;
}

const Expected kNameCalc = Names("Name", "calc.exe");

// Copies the prompt and program of e and sets all four option fields, so a row states every option
// it expects.
Expected With(Expected e, int minlen, std::string pwchr, bool nomask, std::string maxwin) {
  e.minlen = minlen;
  e.pwchr = std::move(pwchr);
  e.nomask = nomask;
  e.maxwin = std::move(maxwin);
  return e;
}

// A group runs from a "[" to the first "]" after it, so "[[Name]" gives "[Name". Only spaces are
// trimmed, and tabs stay. Text outside the groups is skipped. The tail fails when either group is
// missing, unclosed, empty or only spaces.
TEST(ReadParms, FirstTwoGroupsTrimmedArePromptAndProgramOrTheTailFails) {
  const Row rows[] = {
      {"[Your name?] [calc.exe]", Names("Your name?", "calc.exe")},
      {"[  Your name?  ]   [ calc.exe ]", Names("Your name?", "calc.exe")},
      {"go [Name] [calc.exe]", kNameCalc},
      {"[Name][calc.exe]", kNameCalc},
      {"[Name]x y z[calc.exe] trailing words", kNameCalc},
      {"[\tName\t] [calc.exe /s]", Names("\tName\t", "calc.exe /s")},
      {"[Passwort für Jürgen?] [notify-send 日本語]", Names("Passwort für Jürgen?", "notify-send 日本語")},
      {"[[Name] [calc.exe]", Names("[Name", "calc.exe")},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"Name calc.exe", std::nullopt},
      {"[ ] [calc.exe]", std::nullopt},
      {"[] [calc.exe]", std::nullopt},
      {"[Name]", std::nullopt},
      {"[Name] [calc.exe", std::nullopt},
      {"[Name [calc.exe]", std::nullopt},
      {"[Name] [   ]", std::nullopt},
      {"[Name] []", std::nullopt},
      {"[Name", std::nullopt},
  };
  for (const Row& row : rows) Check(row);
}

// P's value is the character two after the letter, upper-cased, so "[PY]" takes "]" and "[P=é]"
// takes "É". The answer is shown as typed once any P value is not "Y", and a later "Y" does not
// undo that. The letter must open the group, so "[ P=N]" is ignored. "[P=Yes please]" takes only
// "Y".
TEST(ReadParms, PShowsTheAnswerAsTypedOnceItsValueIsNotY) {
  const Row rows[] = {
      {"[Name] [calc.exe] [P=N]", With(kNameCalc, 1, "N", true, "N")},
      {"[Name] [calc.exe] [p=y]", With(kNameCalc, 1, "Y", false, "N")},
      {"[Name] [calc.exe] [P:Y]", With(kNameCalc, 1, "Y", false, "N")},
      {"[Name] [calc.exe] [P Y]", With(kNameCalc, 1, "Y", false, "N")},
      {"[Name] [calc.exe] [PY]", With(kNameCalc, 1, "]", true, "N")},
      {"[Name] [calc.exe] [P=]", With(kNameCalc, 1, "]", true, "N")},
      {"[Name] [calc.exe] [P= ]", With(kNameCalc, 1, "", true, "N")},
      {"[Name] [calc.exe] [P=é]", With(kNameCalc, 1, "É", true, "N")},
      {"[Name] [calc.exe] [P=N] [P=Y]", With(kNameCalc, 1, "Y", true, "N")},
      {"[Name] [calc.exe] [P=Y] [P=N] [P=Y]", With(kNameCalc, 1, "Y", true, "N")},
      {"[Name] [calc.exe] [ P=N]", kNameCalc},
      {"[Name] [calc.exe] [P", With(kNameCalc, 1, "", true, "N")},
      {"[Name] [calc.exe] [P=Yes please]", With(kNameCalc, 1, "Y", false, "N")},
  };
  for (const Row& row : rows) Check(row);
}

// L's number begins two characters after the letter and rounds as ReadNumber does ("4.5" to 4).
// Values under 1 leave the default 1, values over 40 become 40, and the last L wins. A number
// outside sixteen bits, or an L group left unclosed, fails the whole tail.
TEST(ReadParms, LReadsARoundedNumberHeldTo1Through40) {
  const Row rows[] = {
      {"[Name] [calc.exe] [L=5]", With(kNameCalc, 5, "", false, "N")},
      {"[Name] [calc.exe] [l=5]", With(kNameCalc, 5, "", false, "N")},
      {"[Name] [calc.exe] [L=  12  ]", With(kNameCalc, 12, "", false, "N")},
      {"[Name] [calc.exe] [L=1 2]", With(kNameCalc, 12, "", false, "N")},
      {"[Name] [calc.exe] [L=0]", kNameCalc},
      {"[Name] [calc.exe] [L=-3]", kNameCalc},
      {"[Name] [calc.exe] [L=abc]", kNameCalc},
      {"[Name] [calc.exe] [L=]", kNameCalc},
      {"[Name] [calc.exe] [L]", kNameCalc},
      {"[Name] [calc.exe] [L=99]", With(kNameCalc, 40, "", false, "N")},
      {"[Name] [calc.exe] [L=4.5]", With(kNameCalc, 4, "", false, "N")},
      {"[Name] [calc.exe] [L=5.5]", With(kNameCalc, 6, "", false, "N")},
      {"[Name] [calc.exe] [L=32767]", With(kNameCalc, 40, "", false, "N")},
      {"[Name] [calc.exe] [L=-32768]", kNameCalc},
      {"[Name] [calc.exe] [L=7x]", With(kNameCalc, 7, "", false, "N")},
      {"[Name] [calc.exe] [L=70000]", std::nullopt},
      {"[Name] [calc.exe] [L=32768]", std::nullopt},
      {"[Name] [calc.exe] [L=-32769]", std::nullopt},
      {"[Name] [calc.exe] [L=1e400]", std::nullopt},
      {"[Name] [calc.exe] [L=5", std::nullopt},
      {"[Name] [calc.exe] [W=Y] [L=5", std::nullopt},
      {"[Name] [calc.exe] [L=3] [L=8]", With(kNameCalc, 8, "", false, "N")},
  };
  for (const Row& row : rows) Check(row);
}

// Only "Y", in either case, sets the window to "Y"; any other value, or a missing one, sets it
// back to "N", so the last W decides.
TEST(ReadParms, WOpensNormallyOnlyForY) {
  const Row rows[] = {
      {"[Name] [calc.exe] [W=Y]", With(kNameCalc, 1, "", false, "Y")},
      {"[Name] [calc.exe] [w=y]", With(kNameCalc, 1, "", false, "Y")},
      {"[Name] [calc.exe] [W=N]", kNameCalc},
      {"[Name] [calc.exe] [W=X]", kNameCalc},
      {"[Name] [calc.exe] [W=]", kNameCalc},
      {"[Name] [calc.exe] [WY]", kNameCalc},
      {"[Name] [calc.exe] [W=Y] [W=N]", kNameCalc},
      {"[Name] [calc.exe] [W=N] [W=Y]", With(kNameCalc, 1, "", false, "Y")},
  };
  for (const Row& row : rows) Check(row);
}

// Only the three groups after the program are read, whatever they hold, so a fourth never changes
// or fails anything.
TEST(ReadParms, OnlyThreeOptionGroupsAreRead) {
  const Row rows[] = {
      {"[Name] [calc.exe] [A=1] [B=2] [C=3] [P=N]", kNameCalc},
      {"[Name] [calc.exe] [] [ ] [x] [W=Y]", kNameCalc},
      {"[Name] [calc.exe] [L=5] [W=Y] [P=N]", With(kNameCalc, 5, "N", true, "Y")},
      {"[Name] [calc.exe] [L=5] [W=Y] [P=N] [L=9]", With(kNameCalc, 5, "N", true, "Y")},
      // A fourth group is never read, so even an unclosed L there does not fail.
      {"[Name] [calc.exe] [A] [B] [C] [L=5", kNameCalc},
  };
  for (const Row& row : rows) Check(row);
}

// An unclosed option group is still read, but no group after it is.
TEST(ReadParms, UnclosedOptionGroupEndsTheScan) {
  const Row rows[] = {
      // The P group runs to the first "]", so the W inside it is never read as an option.
      {"[Name] [calc.exe] [P=N [W=Y]", With(kNameCalc, 1, "N", true, "N")},
      {"[Name] [calc.exe] [W=Y", With(kNameCalc, 1, "", false, "Y")},
      {"[Name] [calc.exe] [W=Y [P=N", With(kNameCalc, 1, "", false, "Y")},
  };
  for (const Row& row : rows) Check(row);
}

// Each row has a multi-byte separator or group, and the result matches the ASCII form, so
// positions are counted in characters.
TEST(ReadParms, CountsCharactersNotBytes) {
  // The value sits two characters after the letter whatever the separator's encoding.
  const Row rows[] = {
      {"[Name] [calc.exe] [PéN]", With(kNameCalc, 1, "N", true, "N")},
      {"[Name] [calc.exe] [W😀Y]", With(kNameCalc, 1, "", false, "Y")},
      {"[Name] [calc.exe] [L日7]", With(kNameCalc, 7, "", false, "N")},
      {"[😀] [日本語]", Names("😀", "日本語")},
  };
  for (const Row& row : rows) Check(row);
}

// A prompt of 2^20 characters followed by 10000 option groups must still read, with the whole
// prompt kept and the program found.
TEST(ReadParms, LongTailIsReadInOnePass) {
  std::string tail = "[" + std::string(1 << 20, 'x') + "] [prog]";
  for (int i = 0; i < 10000; ++i) tail += " [A=1]";
  const auto got = Read(tail);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->prompt.size(), std::size_t{1} << 20);
  EXPECT_EQ(ToUtf8(got->exepgm), "prog");
}

}  // namespace
}  // namespace tamblo
