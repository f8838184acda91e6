// Skipping the program's own name in a command line as the C runtime does.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/cmdline.h"

namespace tamblo::win32 {
namespace {

TEST(SkipProgramName, RemovesTheNameAsTheCRuntimeDoesForWinMain) {
  struct Row {
    std::wstring commandLine;
    std::wstring tail;
  };
  const Row rows[] = {
      {L"tamblo.exe [Name] [calc.exe]", L"[Name] [calc.exe]"},
      {L"tamblo.exe    [Name] [calc.exe]", L"[Name] [calc.exe]"},
      {L"tamblo.exe\t [Name]", L"[Name]"},
      {L"\"C:\\Program Files\\Tamblo\\tamblo.exe\" [Name] [calc.exe]", L"[Name] [calc.exe]"},
      // The name runs on past a closing quote up to the next blank outside quotes.
      {L"\"C:\\x\\tamblo.exe\"[Name] [calc.exe]", L"[calc.exe]"},
      {L"C:\\x\\tam\"blo.exe\"[Name] [calc.exe]", L"[calc.exe]"},
      {L"tamblo[Name] [calc.exe]", L"[calc.exe]"},
      // A quote inside the name opens a quoted part in which blanks belong to the name.
      {L"C:\\Program\" Files\"\\tamblo.exe [Name]", L"[Name]"},
      // Two quotes close and reopen: they do not stand for a quote character.
      {L"\"C:\\My \"\" Tools\\tamblo.exe\" [Name]", L"[Name]"},
      // An unclosed quote takes the whole line.
      {L"\"C:\\x\\tamblo.exe [Name] [calc.exe]", L""},
      {L"C:\\x\\tam\"blo.exe [Name] [calc.exe]", L""},
      {L"tamblo.exe", L""},
      {L"tamblo.exe   ", L""},
      {L"", L""},
      {L"\"\" [Name]", L"[Name]"},
      // Every character up to U+0020 is a blank, outside quotes.
      {L"tamblo.exe\x01\x1F[Name]", L"[Name]"},
      {L"\"tamblo\x01.exe\" [Name]", L"[Name]"},
      // The line ends at a NUL, as a C string does.
      {std::wstring(L"tamblo.exe [Name]\0[calc.exe]", 28), L"[Name]"},
      // Only the blanks right after the name go; those inside and at the end of the tail stay.
      {L"tamblo.exe [ Name ]  [calc.exe] ", L"[ Name ]  [calc.exe] "},
      {L"tamblo.exe [Név] [ñandú.exe]", L"[Név] [ñandú.exe]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.commandLine));
    EXPECT_EQ(SkipProgramName(row.commandLine), row.tail);
  }
}

}  // namespace
}  // namespace tamblo::win32
