// Composing the program's command, splitting it into words, and starting it with the answer wiped after.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "start/buildcmd.h"
#include "start/splitwords.h"
#include "start/startpgm.h"
#include "types/exitstatus.h"

namespace tamblo {
namespace {

// The answer goes in unchanged, spaces included, after exactly one space; an empty answer still
// leaves that space at the end.
TEST(BuildCmd, AppendsOneSpaceAndTheAnswerAsTyped) {
  const struct {
    const char* exepgm;
    const char* answer;
    const char* command;
  } rows[] = {
      {"calc.exe", "blue", "calc.exe blue"},
      {"calc.exe", " blue ", "calc.exe  blue "},
      {"prog /s", "x", "prog /s x"},
      {"notify-send", "日本語 😀", "notify-send 日本語 😀"},
      {"prog", "", "prog "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(ToUtf8(BuildCmd(FromUtf8(row.exepgm), FromUtf8(row.answer))), row.command);
  }
}

// Only a value of exactly "Y" or "y" gives 1; empty, "N" and "YY" all give 2.
TEST(WinMode, OnlyYOpensNormally) {
  EXPECT_EQ(WinMode(U"Y"), 1);
  EXPECT_EQ(WinMode(U"y"), 1);
  EXPECT_EQ(WinMode(U"N"), 2);
  EXPECT_EQ(WinMode(U""), 2);
  EXPECT_EQ(WinMode(U"YY"), 2);
}

using Words = std::vector<std::string>;

// Gives SplitWords' words in UTF-8 for comparing, or nothing when SplitWords refused the text.
std::optional<Words> Split(const std::string& text) {
  const auto words = SplitWords(FromUtf8(text));
  if (!words) return std::nullopt;
  Words out;
  for (const Text& w : *words) out.push_back(ToUtf8(w));
  return out;
}

// Single quotes keep everything, backslashes included. Inside double quotes a backslash escapes
// only a quote, a backslash or a line break, so "\n" stays as typed. Quoted and plain parts next
// to each other join into one word ("x'y'\"z\"" gives "xyz"). "$", "~", globs and operators come
// out as literal words.
TEST(SplitWords, SplitsLikeAShellWithoutExpanding) {
  const struct {
    const char* text;
    Words words;
  } rows[] = {
      {"notify-send", {"notify-send"}},
      {"  notify-send   Hello\tthere ", {"notify-send", "Hello", "there"}},
      {"prog 'a b' c", {"prog", "a b", "c"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\ b", {"prog", "a b"}},
      {"prog 'it''s'", {"prog", "its"}},
      {"prog \"say \\\"hi\\\"\"", {"prog", "say \"hi\""}},
      {"prog \"a\\nb\"", {"prog", "a\\nb"}},
      {"prog \"a\\\nb\"", {"prog", "a\nb"}},
      {"prog a\\\nb", {"prog", "a\nb"}},
      {"prog 'a\\b'", {"prog", "a\\b"}},
      {"prog x'y'\"z\"", {"prog", "xyz"}},
      {"prog '' \"\"", {"prog", "", ""}},
      {"prog $HOME ~ *.txt $(id) `id` ; | &", {"prog", "$HOME", "~", "*.txt", "$(id)", "`id`", ";", "|", "&"}},
      {"\"/opt/My Apps/run\" --flag", {"/opt/My Apps/run", "--flag"}},
      {"prog 日本語 'é è'", {"prog", "日本語", "é è"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto got = Split(row.text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, row.words);
  }
}

// "prog \"a\\\"" fails too: its backslash escapes the last quote, which leaves the double quote
// open.
TEST(SplitWords, RefusesUnbalancedQuotesAndTrailingBackslash) {
  for (const char* text : {"prog 'a", "prog \"a", "prog \"a\\\"", "prog a\\", "'"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Split(text).has_value());
  }
}

// The caller's answer is overwritten in place, not just emptied, whether the start succeeds or fails: Tamblo
// never comes back to it.
TEST(StartPgm, WipesTheAnswerItIsGivenWhicheverWayItEnds) {
  const struct {
    const char* name;
    bool startSucceeds;
    int status;
  } rows[] = {{"started", true, kExitStarted}, {"start failed", false, kExitFailed}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake::Reset();
    fake::Fake().startSucceeds = row.startSucceeds;
    parmset parms;
    parms.prompt = U"Name";
    parms.exepgm = U"prog";
    Text answer = U"correct horse battery staple";
    // Kept from before the call, so that afterwards the old characters themselves can be compared
    // with zeros.
    const char32_t* data = answer.data();
    const std::size_t size = answer.size();
    // Both outcomes end the program: started with the started status, not started with the failed
    // one.
    EXPECT_EQ(fake::EndStatusOf([&] { StartPgm(parms, answer); }), row.status);
    ASSERT_TRUE(fake::Fake().started.has_value());
    EXPECT_EQ(fake::Fake().started->command, U"prog correct horse battery staple");
    EXPECT_TRUE(answer.empty());
    EXPECT_EQ(Text(data, size), Text(size, U'\0'));
  }
}

}  // namespace
}  // namespace tamblo
