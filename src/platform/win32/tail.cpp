#include "platform/win32/tail.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/wide.h"

namespace tamblo::win32 {

std::wstring_view SkipProgramName(std::wstring_view commandLine) {
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  if (n > 0 && commandLine[0] == L'"') {
    i = commandLine.find(L'"', 1);
    i = i == std::wstring_view::npos ? n : i + 1;
  } else {
    while (i < n && commandLine[i] > L' ') ++i;
  }
  while (i < n && commandLine[i] <= L' ') ++i;
  return commandLine.substr(i);
}

}  // namespace tamblo::win32

namespace tamblo::platform {

// Windows hands a program its command line as one text, which the C runtime's argv has already split and unquoted.
Text CommandTail(int /*argc*/, char** /*argv*/) {
  return win32::FromWide(win32::SkipProgramName(GetCommandLineW()));
}

}  // namespace tamblo::platform
