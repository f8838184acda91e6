// Starting the named program with CreateProcessW.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/batch.h"
#include "platform/win32/wide.h"

namespace tamblo::platform {

bool StartProgram(const Launch& launch) {
  std::wstring command = win32::ToWide(launch.command);
  std::wstring answer = win32::ToWide(launch.answer);
  // cmd.exe runs a batch file and would obey its special characters in the answer: such a start is refused.
  const bool allowed = !win32::NamesBatchFile(command) || win32::SafeForCmd(answer);
  win32::Wipe(answer);

  BOOL started = FALSE;
  if (allowed) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(launch.winmode);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (started) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  win32::Wipe(command);
  return started != FALSE;
}

}  // namespace tamblo::platform
