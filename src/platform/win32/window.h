// The query window TAMBLOf as a Win32 window: one handler per message, dispatched from one window procedure.
#pragma once

#include <windows.h>

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::win32 {

class TamblofWindow {
 public:
  // Creates the window and its controls, hidden, sending OK and close to form; nullptr when it cannot.
  static HWND Create(TAMBLOf& form);

 private:
  explicit TamblofWindow(TAMBLOf& owner) : form_(owner) {}

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCreate(HWND window);
  bool OnActivate(HWND window, WPARAM wParam);  // true when it gave the focus back to a control
  void OnClose(HWND window);

  TAMBLOf& form_;
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window was last deactivated
};

}  // namespace tamblo::win32
