#include <gtest/gtest.h>

#include <string>

#include "platform/win32/tail.h"

namespace tamblo::win32 {
namespace {

TEST(SkipProgramName, RemovesTheNameAsTheCRuntimeDoes) {
  struct Row {
    const wchar_t* commandLine;
    const wchar_t* tail;
  };
  const Row rows[] = {
      {L"tamblo.exe [Name] [calc.exe]", L"[Name] [calc.exe]"},
      {L"tamblo.exe    [Name] [calc.exe]", L"[Name] [calc.exe]"},
      {L"tamblo.exe\t [Name]", L"[Name]"},
      {L"\"C:\\Program Files\\Tamblo\\tamblo.exe\" [Name] [calc.exe]", L"[Name] [calc.exe]"},
      // A quoted name ends at its closing quote even when no blank follows.
      {L"\"C:\\x\\tamblo.exe\"[Name] [calc.exe]", L"[Name] [calc.exe]"},
      // An unquoted name runs to the first blank, quotes and brackets included.
      {L"C:\\x\\tam\"blo.exe\"[Name] [calc.exe]", L"[calc.exe]"},
      {L"tamblo[Name] [calc.exe]", L"[calc.exe]"},
      // An unclosed quote takes the whole line.
      {L"\"C:\\x\\tamblo.exe [Name] [calc.exe]", L""},
      {L"tamblo.exe", L""},
      {L"tamblo.exe   ", L""},
      {L"", L""},
      {L"\"\" [Name]", L"[Name]"},
      // Only the blanks right after the name go; those inside and at the end of the tail stay.
      {L"tamblo.exe [ Name ]  [calc.exe] ", L"[ Name ]  [calc.exe] "},
      {L"tamblo.exe [Név] [ñandú.exe]", L"[Név] [ñandú.exe]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.commandLine)));
    EXPECT_EQ(SkipProgramName(row.commandLine), row.tail);
  }
}

}  // namespace
}  // namespace tamblo::win32
