// Finding the program cmd.exe would run, and the answers refused for a program run through it.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/batch.h"
#include "types/text.h"

namespace tamblo::win32 {
namespace {

constexpr wchar_t kComSpec[] = L"C:\\Windows\\system32\\cmd.exe";

TEST(CmdParses, FindsTheProgramAsCreateProcessDoes) {
  struct Row {
    const wchar_t* exepgm;
    bool parsed;
  };
  const Row rows[] = {
      {L"run.bat", true},
      {L"RUN.BAT /x", true},
      {L"run.Cmd", true},
      {L"\t run.bat", true},
      // Windows drops trailing dots and spaces from a file name, and a file's unnamed stream may be named.
      {L"run.bat.", true},
      {L"\"C:\\my dir\\run.bat  \" /x", true},
      {L"\"C:\\my dir\\run.cmd..\"", true},
      {L"\"C:\\my dir\\run.bat::$data\"", true},
      {L"\"C:\\my dir\\run.bat", true},
      // Unquoted, CreateProcessW tries each text up to a blank in turn: "C:\my", then "C:\my dir\run.bat".
      {L"C:\\my dir\\run.bat /x", true},
      {L"notepad.exe run.bat", true},
      // Windows opens the path as GetFullPathNameW normalises it, whatever the spelling.
      {L"Z:\\w\\run.bat\\.", true},
      {L"Z:\\w\\run.bat\\x\\..", true},
      {L"Z:/w/run.bat/.", true},
      {L"\"Z:\\w\\run.bat\\x\\..\" /x", true},
      {L"\"Z:\\w\\run.bat. \\.\" /x", true},
      {L"Z:\\w\\x\\..\\run.bat", true},
      {L"\\\\.\\Z:\\w\\run.bat\\.", true},
      {L"Z:\\w\\run.bat\\..\\calc.exe", false},
      // A path that ends in a separator names a directory, and Windows runs no program by it.
      {L"Z:\\w\\run.bat\\", false},
      {L"calc.exe", false},
      {L"run.batch", false},
      {L"run.bat.exe", false},
      {L"\"C:\\x.bat\\calc.exe\" hello.bat", false},
      {L"C:\\x.bat\\calc.exe /x", false},
      {L"\"C:\\my dir\\run.exe\" run.bat", false},
      {L"", false},
      // The answer is not part of the program group, whatever it holds: notepad.exe reads no batch syntax.
      {L"notepad.exe", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.exepgm)));
    EXPECT_EQ(CmdParses(row.exepgm, kComSpec), row.parsed);
  }
}

TEST(CmdParses, FindsCmdNamedOutright) {
  struct Row {
    const wchar_t* exepgm;
    const wchar_t* comSpec;
    bool parsed;
  };
  const Row rows[] = {
      {L"cmd /c \"C:\\my dir\\run.bat\"", kComSpec, true},
      {L"cmd", kComSpec, true},
      {L"CMD.EXE /k", kComSpec, true},
      {L"cmd.exe. /c", kComSpec, true},
      {L"C:\\Windows\\System32\\cmd /c x", kComSpec, true},
      {L"\"C:\\Windows\\SysWOW64\\Cmd.Exe\" /c x", kComSpec, true},
      {L"C:/Windows/System32/cmd.exe /c x", kComSpec, true},
      {L"C:cmd /c x", kComSpec, true},
      {L"C:\\windows\\system32\\cmd.exe\\. /c echo", kComSpec, true},
      {L"\"C:\\windows\\system32\\cmd.exe\\.\" /c echo", kComSpec, true},
      {L"C:\\Windows\\System32\\cmd.exe\\x\\.. /c x", kComSpec, true},
      {L"C:\\Windows\\System32\\x\\..\\cmd /c x", kComSpec, true},
      {L"C:\\Windows\\System32\\cmd.exe\\..\\calc.exe", kComSpec, false},
      {L"C:\\my tools\\cmd.exe /c x", kComSpec, true},
      // Without %ComSpec%, cmd.exe by name still counts.
      {L"cmd /c x", L"", true},
      // Another command interpreter set as %ComSpec% counts by its file name, with or without a path.
      {L"tcc /c x", L"C:\\Tools\\TCC.EXE", true},
      {L"\"C:\\Tools\\tcc.exe\" /c x", L"\"C:\\Tools\\tcc.exe\"", true},
      {L"D:\\tcc.exe /c x", L"C:\\Tools\\tcc", true},
      {L"tcc /c x", L"C:/Tools/tcc.exe/.", true},
      {L"tcc /c x", kComSpec, false},
      {L"cmdx.exe /c x", kComSpec, false},
      {L"mycmd /c x", kComSpec, false},
      {L"cmd.com /c x", kComSpec, false},
      {L"C:\\cmd\\calc.exe", kComSpec, false},
      {L"\"C:\\cmd.exe dir\\calc.exe\"", kComSpec, false},
      {L"calc.exe", L"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.exepgm) + L" with %ComSpec% " + row.comSpec));
    EXPECT_EQ(CmdParses(row.exepgm, row.comSpec), row.parsed);
  }
}

TEST(SafeForCmd, KeepsOrdinaryAnswers) {
  const char32_t* answers[] = {
      U"",          U"blue",           U"hello world", U" spaced ",     U"Ünïcödé ñandú 日本語", U"a,b;c=d",
      U"R-and-D",   U"me@example.com", U"C:\\path\\x", U"'single'",     U"a*b?c~d",            U"\U0001F600",
      U"[bracket]", U"{brace}",        U"$dollar",     U"`back`tick",   U"100+1=101",          U"a/b\\c",
  };
  for (const char32_t* answer : answers) {
    SCOPED_TRACE(::testing::PrintToString(Text(answer)));
    EXPECT_TRUE(SafeForCmd(answer));
  }
}

TEST(SafeForCmd, RefusesWhatCmdOrABatchFileTreatsSpecially) {
  const Text answers[] = {
      U"\"",     U"%",      U"%PATH%", U"!x!",      U"^",    U"&",      U"|",
      U"<",      U">",      U"(",      U")",        U"a\nb", U"a\rb",   U"a\tb",
      U"\x01",   U"\x1F",   U"\x7F",   Text(U"a\0b", 3),
      U"x & echo pwned > pwned.txt",
      U"\" & calc & \"",
      // Closes "for %%x in (%*) do" early and opens a command of its own.
      U"a) do evil.exe (b",
  };
  for (const Text& answer : answers) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    EXPECT_FALSE(SafeForCmd(answer));
  }
}

}  // namespace
}  // namespace tamblo::win32
