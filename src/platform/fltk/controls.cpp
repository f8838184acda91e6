// The seam's control operations on the query window's FLTK widgets.
#include "platform/fltk/window.h"
#include "platform/platform.h"

namespace tamblo::platform {

using fltk::TheWindow;

void SetText(Control control, const Text& text) {
  fltk::TamblofWindow* window = TheWindow();
  if (window == nullptr) return;
  switch (control) {
    case Control::Prompt: window->prompt->SetText(ToUtf8(text)); break;
    case Control::Answr: window->answr->SetText(text); break;
    case Control::EMsg: window->emsg->SetText(ToUtf8(text)); break;
    case Control::OKbut: window->okbut->copy_label(ToUtf8(text).c_str()); break;
  }
}

Text GetText(Control control) {
  const fltk::TamblofWindow* window = TheWindow();
  if (window == nullptr) return {};
  switch (control) {
    case Control::Prompt: return FromUtf8(window->prompt->Text());
    case Control::Answr: return window->answr->RealText();
    case Control::EMsg: return FromUtf8(window->emsg->Text());
    case Control::OKbut: return FromUtf8(window->okbut->label());
  }
  return {};
}

void SetMasked(bool masked) {
  if (TheWindow() != nullptr) TheWindow()->answr->SetMasked(masked);
}

void SetFocus(Control control) {
  fltk::TamblofWindow* window = TheWindow();
  if (window == nullptr) return;
  if (control == Control::Answr) window->answr->take_focus();
  if (control == Control::OKbut) window->okbut->take_focus();
}

}  // namespace tamblo::platform
