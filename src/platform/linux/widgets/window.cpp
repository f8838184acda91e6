// The widgets' windows as a driver shows them: their state, their drawing through the driver, and what the window
// system reports of them.
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

int IndexOf(WindowId window) { return static_cast<int>(window); }

}  // namespace

Widgets& TheWidgets() {
  static Widgets widgets;
  return widgets;
}

bool Shown(WindowId window) { return window != WindowId::None && TheWidgets().shown[IndexOf(window)]; }

bool CloseAsked(WindowId window) { return window != WindowId::None && TheWidgets().closeAsked[IndexOf(window)]; }

void Redraw(WindowId window) {
  // Whatever is drawn anew may read differently to a screen reader.
  AccessibilityChanged();
  // The query window is drawn anew after each change of focus, mask or caret, which an input method follows.
  if (TheDriver().redraw(window) && window == WindowId::Query) TheDriver().syncInputMethod();
}

void PaintWindow(WindowId window, pixman_image_t* image, double scale) {
  if (window == WindowId::Query) PaintQuery(image, scale);
  if (window == WindowId::Failure) PaintFailure(image, scale);
}

void InputConfigured(WindowId window) {
  if (window == WindowId::None) return;
  TheWidgets().shown[IndexOf(window)] = true;
  Redraw(window);
}

void InputScale(WindowId window) { Redraw(window); }

void InputCloseRequest(WindowId window) {
  if (window != WindowId::None) TheWidgets().closeAsked[IndexOf(window)] = true;
}

}  // namespace tamblo::widgets
