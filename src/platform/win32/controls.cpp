// The seam's control operations on the query window's Win32 controls.
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "platform/win32/frontend.h"
#include "platform/design/layout.h"

namespace tamblo::platform {

void SetText(Control control, const Text& text) {
  HWND window = win32::ControlWindow(control);
  if (control == Control::Answr) {
    // Overwrites the old answer in the control's own buffer, which it reuses for a text of the same
    // length, and drops the undo copy.
    const int length = GetWindowTextLengthW(window);
    if (length > 0) {
      const std::wstring blanks(static_cast<std::size_t>(length), L' ');
      SendMessageW(window, EM_SETSEL, 0, -1);
      SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(blanks.c_str()));
    }
  }
  // The reading order and alignment are set before the text, so the label is never painted with the last one's.
  if (control == Control::Prompt) win32::SetPromptDirection(FirstStrongDirection(text));
  std::wstring wide = win32::ToWide(text);
  SetWindowTextW(window, wide.c_str());
  if (control == Control::Answr) SendMessageW(window, EM_EMPTYUNDOBUFFER, 0, 0);
  win32::Wipe(wide);
}

Text GetAnswr() {
  std::wstring wide = win32::HeldAnswr(win32::ControlWindow(Control::Answr));
  Text text = win32::FromWide(wide);
  win32::Wipe(wide);
  return text;
}

void SetMasked(bool masked) {
  HWND answr = win32::ControlWindow(Control::Answr);
  SendMessageW(answr, EM_SETPASSWORDCHAR, masked ? static_cast<WPARAM>(layout::kMaskChar) : 0, 0);
  InvalidateRect(answr, nullptr, TRUE);
}

void FocusAnswr() { ::SetFocus(win32::ControlWindow(Control::Answr)); }

}  // namespace tamblo::platform
