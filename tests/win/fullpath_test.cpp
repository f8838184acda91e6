// The rows follow Microsoft's description of path normalisation ("File path formats on Windows systems", the
// part on path normalization, which GetFullPathNameW performs): Wine's own normalisation is not Windows'.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/fullpath.h"

namespace tamblo::win32 {
namespace {

TEST(FullPathName, NormalisesAsWindowsDocumentsIt) {
  struct Row {
    const wchar_t* path;
    const wchar_t* full;
  };
  const Row rows[] = {
      {L"C:\\Documents\\Newsletters\\Summer2018.pdf", L"C:\\Documents\\Newsletters\\Summer2018.pdf"},
      // Every "/" becomes "\", and a run of separators after the first two counts as one.
      {L"C:/temp//foo\\/\\bar", L"C:\\temp\\foo\\bar"},
      {L"//server//share/x", L"\\\\server\\share\\x"},
      // "." parts go; ".." takes the part before it, never the root.
      {L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c"},
      {L"C:\\a\\b\\.", L"C:\\a\\b"},
      {L"C:\\a\\b\\..", L"C:\\a"},
      {L"C:\\a\\b\\.\\", L"C:\\a\\b\\"},
      {L"C:\\..\\..\\x", L"C:\\x"},
      {L"C:\\a\\..", L"C:\\"},
      {L"\\\\server\\share\\..\\..\\x", L"\\\\server\\share\\x"},
      {L"\\\\.\\C:\\Test\\..\\..\\Foo.txt", L"\\\\.\\C:\\Foo.txt"},
      {L"\\a\\..\\..\\b", L"\\b"},
      // A part that ends in a single period loses it; three or more periods are a name.
      {L"C:\\a.\\b", L"C:\\a\\b"},
      {L"C:\\a..\\b", L"C:\\a..\\b"},
      {L"C:\\...\\b", L"C:\\...\\b"},
      {L"C:\\a\\...\\..\\b", L"C:\\a\\b"},
      // Without a separator at the end, trailing periods and spaces go; with one, they stay.
      {L"C:\\a\\b. . ", L"C:\\a\\b"},
      {L"C:\\a\\b \\", L"C:\\a\\b \\"},
      {L"C:\\a\\ ", L"C:\\a\\"},
      {L"C:\\a\\...", L"C:\\a\\"},
      // Trimmed after "." and ".." are resolved, so a part that ends up last is trimmed too.
      {L"C:\\a. \\b\\..", L"C:\\a"},
      // Relative paths: the current directory is not part of the text, so climbs above the start stay.
      {L"a\\.\\b\\..\\c", L"a\\c"},
      {L"a\\..\\..\\b", L"..\\b"},
      {L"a\\..", L"."},
      {L"", L"."},
      {L"C:a\\..\\b", L"C:b"},
      {L"C:..\\b", L"C:..\\b"},
      // Only a path that starts exactly with \\?\ is left as it is.
      {L"\\\\?\\C:\\a\\.\\b.", L"\\\\?\\C:\\a\\.\\b."},
      {L"//?/C:/a/./b.", L"\\\\?\\C:\\a\\b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.path)));
    EXPECT_EQ(FullPathName(row.path), row.full);
  }
}

TEST(OpenedName, IsTheLastPartOfTheNormalisedPathOrNoneForADirectory) {
  struct Row {
    const wchar_t* path;
    const wchar_t* name;
  };
  const Row rows[] = {
      {L"Z:\\w\\run.bat", L"run.bat"},
      {L"Z:\\w\\run.bat\\.", L"run.bat"},
      {L"Z:\\w\\run.bat\\x\\..", L"run.bat"},
      {L"Z:/w/run.bat/.", L"run.bat"},
      {L"C:\\windows\\system32\\cmd.exe\\.", L"cmd.exe"},
      {L"C:\\windows\\system32\\cmd.exe\\..\\cmd.exe. ", L"cmd.exe"},
      {L"Z:\\w\\run.bat. \\x\\..", L"run.bat"},
      {L"\\\\.\\Z:\\w\\run.bat\\.", L"run.bat"},
      {L"run.bat\\.", L"run.bat"},
      {L"..\\run.bat", L"run.bat"},
      {L"C:cmd", L"cmd"},
      // A directory: Windows opens no file by this name.
      {L"Z:\\w\\run.bat\\", L""},
      {L"Z:\\w\\run.bat\\.\\", L""},
      {L"Z:\\w\\run.bat\\ ", L""},
      {L"C:\\", L""},
      {L"\\\\server\\cmd.exe", L""},
      {L"\\\\.\\cmd.exe", L""},
      {L"run.bat\\..\\..", L""},
      // \\?\ paths are not normalised: "." there is a name of its own.
      {L"\\\\?\\Z:\\w\\run.bat\\.", L"."},
      {L"\\\\?\\Z:\\w\\run.bat", L"run.bat"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(row.path)));
    EXPECT_EQ(OpenedName(row.path), row.name);
  }
}

}  // namespace
}  // namespace tamblo::win32
