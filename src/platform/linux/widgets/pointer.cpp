// The pointer as the widgets see it: a click on OK presses it when pressed and released inside, a click in the
// answer box gives it the focus and puts the caret at the click (Shift keeps the selection's anchor, and dragging
// selects).
#include <cstddef>

#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

// The caret offset under the pointer: its x in the box's text, scroll included, in logical pixels.
std::size_t AnswrUnderPointer(const Widgets& c) {
  return AnswrHit(c.pointerX - Px(layout::kAnswr.left) - 3 +
                  static_cast<double>(c.answrScroll) / TheDriver().scaleOf(WindowId::Query));
}

void ClickInAnswr(Widgets& c, bool shift) {
  c.focus = Focus::Answr;
  c.answr.MoveTo(AnswrUnderPointer(c), shift);
  c.answrDragged = true;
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
  c.answrDragged = false;
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerGone() { TheWidgets().pointerOn = WindowId::None; }

void InputPointerMotion(double x, double y) {
  Widgets& c = TheWidgets();
  c.pointerX = x;
  c.pointerY = y;
  // The selection keeps its anchor, the logical offset the click hit, whatever stretches of the line it covers.
  if (c.answrDragged && c.pointerOn == WindowId::Query && !c.failureUp) {
    c.answr.MoveTo(AnswrUnderPointer(c), true);
    Redraw(WindowId::Query);
  }
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerButton(bool pressed, KeyMods mods) {
  Widgets& c = TheWidgets();
  if (!pressed) c.answrDragged = false;
  if (c.pointerOn == WindowId::Failure && c.failureUp) {
    FailureButton(pressed);
    return;
  }
  if (c.pointerOn != WindowId::Query || c.failureUp) return;
  const bool onOK = Inside(layout::kOKbut, c.pointerX, c.pointerY);
  if (pressed) {
    c.okPressed = onOK;
    if (onOK) c.focus = Focus::OKbut;
    if (Inside(layout::kAnswr, c.pointerX, c.pointerY)) ClickInAnswr(c, mods.shift);
  } else {
    if (c.okPressed && onOK) c.okPending = true;
    c.okPressed = false;
  }
  Redraw(WindowId::Query);
}

}  // namespace tamblo::widgets
