// Test helper: holds Wine's desktop open for the whole test run. Wine ends its desktop process when the
// last program with a window has ended, and starting it anew delays the next window by many seconds.
#include <windows.h>

int main() {
  if (!CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
