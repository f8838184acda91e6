// The pointer as the widgets see it: a click on OK presses it when pressed and released inside, a click in the
// answer box gives it the focus and puts the caret at the click.
#include <vector>

#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

void ClickInAnswr(Widgets& c) {
  c.focus = Focus::Answr;
  fcft_font* font = FontOf(layout::kWindowFont, 1);
  if (font == nullptr) return;
  Text shown = c.answr.ShownText();
  std::vector<double> advances;
  advances.reserve(shown.size());
  for (const char32_t ch : shown) advances.push_back(Measure(font, &ch, 1));
  Wipe(shown);
  const double x = c.pointerX - Px(layout::kAnswr.left) - 3 +
                   static_cast<double>(c.answrScroll) / TheDriver().scaleOf(WindowId::Query);
  c.answr.MoveTo(CaretAt(x, advances), false);
}

}  // namespace

void InputPointerEnter(WindowId window, double x, double y) {
  Widgets& c = TheWidgets();
  c.pointerOn = window;
  c.pointerX = x;
  c.pointerY = y;
}

void InputPointerLeave() {
  Widgets& c = TheWidgets();
  c.pointerOn = WindowId::None;
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerGone() { TheWidgets().pointerOn = WindowId::None; }

void InputPointerMotion(double x, double y) {
  Widgets& c = TheWidgets();
  c.pointerX = x;
  c.pointerY = y;
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerButton(bool pressed) {
  Widgets& c = TheWidgets();
  if (c.pointerOn == WindowId::Failure && c.failureUp) {
    FailureButton(pressed);
    return;
  }
  if (c.pointerOn != WindowId::Query || c.failureUp) return;
  const bool onOK = Inside(layout::kOKbut, c.pointerX, c.pointerY);
  if (pressed) {
    c.okPressed = onOK;
    if (onOK) c.focus = Focus::OKbut;
    if (Inside(layout::kAnswr, c.pointerX, c.pointerY)) ClickInAnswr(c);
  } else {
    if (c.okPressed && onOK) c.okPending = true;
    c.okPressed = false;
  }
  Redraw(WindowId::Query);
}

}  // namespace tamblo::widgets
