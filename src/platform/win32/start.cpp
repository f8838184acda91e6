// Starting the named program with CreateProcessW.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/batch.h"
#include "platform/win32/wide.h"

namespace tamblo::platform {

namespace {

// The value of %ComSpec%, empty when it is not set.
std::wstring ComSpec() {
  const DWORD size = GetEnvironmentVariableW(L"ComSpec", nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"ComSpec", value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

bool StartProgram(const Launch& launch) {
  // cmd.exe would obey its special characters in the answer, and so would a batch file that expands it:
  // such a start is refused. The program group alone tells whether cmd.exe parses the line.
  if (!win32::SafeForCmd(launch.answer) && win32::CmdParses(win32::ToWide(launch.exepgm), ComSpec())) return false;

  std::wstring command = win32::ToWide(launch.command);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(launch.winmode);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  if (started) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  win32::Wipe(command);
  return started != FALSE;
}

}  // namespace tamblo::platform
