// Limiting the process's DLL search by name to System32.
#include "platform/win32/dll.h"

#include <windows.h>

namespace tamblo::win32 {

void LoadDllsFromSystem32() {
  // Looked up at run time, so the exe still starts where Windows lacks the function.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  FARPROC proc = kernel32 ? GetProcAddress(kernel32, "SetDefaultDllDirectories") : nullptr;
  if (!proc || !reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(proc))(kSearchSystem32)) {
    SetDllDirectoryW(L"");
  }
}

}  // namespace tamblo::win32
