// Tamblo's life on Win32: create the query window, run its start-up, then the event loop until the end.
#include <windows.h>

#include "invocation/exitstatus.h"
#include "invocation/failexit.h"
#include "platform/platform.h"
#include "platform/win32/window.h"
#include "window/tamblof.h"

namespace tamblo::platform {

int Run(TAMBLOf& form, int, char**) {
  HWND window = win32::CreateTamblof(form);
  if (!window) FailExit();
  form.Form_Load();
  ShowWindow(window, SW_SHOWDEFAULT);
  SetFocus(Control::Answr);

  // IsDialogMessage gives the plain window a dialog's keys: Tab, Enter for the default button, Alt+O.
  MSG msg{};
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return got < 0 ? kExitFailed : static_cast<int>(msg.wParam);
}

void EndProgram(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace tamblo::platform
