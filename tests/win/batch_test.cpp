#include <gtest/gtest.h>

#include <string>

#include "platform/win32/batch.h"

namespace tamblo::win32 {
namespace {

TEST(NamesBatchFile, FindsTheProgramAsCreateProcessDoes) {
  struct Row {
    const wchar_t* command;
    bool batch;
  };
  const Row rows[] = {
      {L"run.bat hello", true},
      {L"RUN.BAT hello", true},
      {L"run.Cmd hello", true},
      {L"run.bat", true},
      {L"\t run.bat hello", true},
      // Windows drops trailing dots and spaces from a file name.
      {L"run.bat. hello", true},
      {L"\"C:\\my dir\\run.bat  \" hello", true},
      {L"\"C:\\my dir\\run.cmd..\" hello", true},
      {L"\"C:\\my dir\\run.bat\" hello", true},
      {L"\"C:\\my dir\\run.bat", true},
      // Unquoted, CreateProcessW tries each text up to a blank in turn: "C:\my", then "C:\my dir\run.bat".
      {L"C:\\my dir\\run.bat hello", true},
      {L"notepad.exe run.bat hello", true},
      {L"calc.exe hello", false},
      {L"calc.exe", false},
      {L"run.batch hello", false},
      {L"run.bat.exe hello", false},
      {L"\"C:\\x.bat\\calc.exe\" hello.bat", false},
      {L"C:\\x.bat\\calc.exe hello", false},
      {L"\"C:\\my dir\\run.exe\" run.bat", false},
      {L"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.command)));
    EXPECT_EQ(NamesBatchFile(row.command), row.batch);
  }
}

TEST(SafeForCmd, KeepsOrdinaryAnswers) {
  const wchar_t* answers[] = {
      L"",           L"blue",          L"hello world", L" spaced ",    L"Ünïcödé ñandú 日本語", L"a,b;c=d",
      L"(paren)",    L"me@example.com", L"C:\\path\\x", L"'single'",    L"a*b?c~d",            L"\xD83D\xDE00",
  };
  for (const wchar_t* answer : answers) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(answer)));
    EXPECT_TRUE(SafeForCmd(answer));
  }
}

TEST(SafeForCmd, RefusesWhatCmdTreatsSpecially) {
  const std::wstring answers[] = {
      L"\"",      L"%",        L"%PATH%",   L"!x!",    L"^",         L"&",  L"|",
      L"<",       L">",        L"a\nb",     L"a\rb",   L"a\tb",      L"\x01", L"\x7F",
      std::wstring(L"a\0b", 3), L"x & echo pwned > pwned.txt", L"\" & calc & \"",
  };
  for (const std::wstring& answer : answers) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    EXPECT_FALSE(SafeForCmd(answer));
  }
}

}  // namespace
}  // namespace tamblo::win32
