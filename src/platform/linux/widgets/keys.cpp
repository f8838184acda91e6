// The keyboard as the widgets see it: which window has the focus, and the window a key press goes to.
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

// A focus on a surface of the driver's own draws the query window anew, as one on the query window does.
void InputFocus(WindowId window, bool in) {
  Widgets& c = TheWidgets();
  if (in) {
    c.keyboardOn = window;
  } else if (c.keyboardOn == window) {
    c.keyboardOn = WindowId::None;
  }
  Redraw(window == WindowId::Failure ? WindowId::Failure : WindowId::Query);
}

void InputKeyboardGone() { TheWidgets().keyboardOn = WindowId::None; }

void InputKey(std::uint32_t sym, const Text& text, KeyMods mods) {
  const Widgets& c = TheWidgets();
  if (c.keyboardOn == WindowId::Failure && c.failureUp) {
    FailureKey(sym);
  } else if (c.keyboardOn == WindowId::Query && !c.failureUp) {
    QueryKey(sym, text, mods);
  }
}

}  // namespace tamblo::widgets
