// The seam's control operations on the query window's FLTK widgets.
#include "platform/fltk/window.h"
#include "platform/fltk/seam.h"

namespace tamblo::fltk {

using platform::Control;

void SetText(Control control, const Text& text) {
  TamblofWindow* window = TheWindow();
  if (window == nullptr) return;
  switch (control) {
    case Control::Prompt: window->prompt->SetText(ToUtf8(text)); break;
    case Control::Answr: window->answr->SetText(text); break;
    case Control::EMsg: window->emsg->SetText(ToUtf8(text)); break;
  }
}

Text GetAnswr() {
  const TamblofWindow* window = TheWindow();
  return window == nullptr ? Text{} : window->answr->RealText();
}

void SetMasked(bool masked) {
  if (TheWindow() != nullptr) TheWindow()->answr->SetMasked(masked);
}

void FocusAnswr() {
  if (TheWindow() != nullptr) TheWindow()->answr->take_focus();
}

}  // namespace tamblo::fltk
