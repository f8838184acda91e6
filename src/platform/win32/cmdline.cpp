// Skipping the program's own name in the command line, as the C runtime does for WinMain.
#include "platform/win32/cmdline.h"

namespace tamblo::win32 {

std::wstring_view SkipProgramName(std::wstring_view commandLine) {
  commandLine = commandLine.substr(0, commandLine.find(L'\0'));
  const std::size_t n = commandLine.size();
  std::size_t i = 0;
  for (bool quoted = false; i < n && (quoted || commandLine[i] > L' '); ++i) {
    if (commandLine[i] == L'"') quoted = !quoted;
  }
  while (i < n && commandLine[i] <= L' ') ++i;
  return commandLine.substr(i);
}

}  // namespace tamblo::win32
