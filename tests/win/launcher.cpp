// Test helper: starts the command line that TAMBLO_TEST_COMMAND_LINE holds exactly as written (Wine
// would quote the arguments given on its own command line), waits for it and exits with its status.
#include <windows.h>

#include <string>

int main() {
  const DWORD size = GetEnvironmentVariableW(L"TAMBLO_TEST_COMMAND_LINE", nullptr, 0);
  if (size == 0) return 125;
  std::wstring command(size, L'\0');
  command.resize(GetEnvironmentVariableW(L"TAMBLO_TEST_COMMAND_LINE", command.data(), size));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 125;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
