// The failure message box.
#include <windows.h>

#include "platform/design/failbox.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "platform/win32/frontend.h"

namespace tamblo::platform {

void ShowFailure() {
  // Owned by the query window once the user has seen it, so the box is modal to it; before that, unowned.
  HWND owner = win32::MainWindow();
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  MessageBoxW(owner, win32::ToWide(FromUtf8(failbox::kText)).c_str(), win32::ToWide(FromUtf8(failbox::kTitle)).c_str(),
              MB_ICONSTOP | MB_OK);
}

}  // namespace tamblo::platform
