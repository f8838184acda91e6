// Test helper that Tamblo starts in the Windows end-to-end tests: writes the show mode it was started
// with and its raw command line, as UTF-8 on two lines, to the file that TAMBLO_TEST_RECORD names.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

int main() {
  wchar_t path[4096];
  const DWORD length = GetEnvironmentVariableW(L"TAMBLO_TEST_RECORD", path, 4096);
  if (length == 0 || length >= 4096) return 3;

  STARTUPINFOW startup{};
  GetStartupInfoW(&startup);
  const std::wstring show =
      (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_wstring(startup.wShowWindow) : std::wstring(L"-");
  const std::string record = Utf8(show + L"\n" + GetCommandLineW());

  // Written under another name and renamed, so the test never reads half a record.
  const std::wstring part = std::wstring(path) + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != record.size() || !MoveFileExW(part.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return 3;
  return 0;
}
