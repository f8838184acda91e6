// Tamblo's steps on Win32: create the query window, show it, run the message loop, end.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/dll.h"
#include "platform/win32/frontend.h"
#include "platform/win32/window.h"

namespace tamblo::platform {

bool OpenWindow(TAMBLOf& form) {
  // First of all: the window's classes, its theme and the input method all load DLLs by name.
  win32::LoadDllsFromSystem32();
  return win32::TamblofWindow::Create(form) != nullptr;
}

void ShowWindow() {
  ::ShowWindow(win32::MainWindow(), SW_SHOWDEFAULT);
  FocusAnswr();
}

LoopEnd RunLoop() {
  // IsDialogMessage gives the plain window a dialog's keys: Tab, Enter for the default button, Alt+O.
  HWND window = win32::MainWindow();
  MSG msg{};
  BOOL got = FALSE;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // WM_QUIT comes only from the window's destruction after a close; GetMessage fails only when Windows does.
  return got == 0 ? LoopEnd::Closed : LoopEnd::Lost;
}

void EndProgram(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace tamblo::platform
