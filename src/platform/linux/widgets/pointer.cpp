// The pointer as the widgets see it: a click on OK presses it when pressed and released inside, a click in the
// answer box gives it the focus and puts the caret at the click (Shift keeps the selection's anchor, dragging
// selects, a double click selects a word), the middle button pastes the primary selection at the click, and the
// pointer shows an I-beam over the box.
#include <cmath>
#include <cstddef>

#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

constexpr std::uint32_t kDoubleClickMs = 400;  // GTK's default double-click time
constexpr double kDoubleClickSlop = 4;  // how far apart, in logical pixels, a double click's presses may be

// The caret offset under the pointer: its x in the box's text, scroll included, in logical pixels.
std::size_t AnswrUnderPointer(const Widgets& c) {
  return AnswrHit(c.pointerX - Px(layout::kAnswr.left) - 3 +
                  static_cast<double>(c.answrScroll) / TheDriver().scaleOf(WindowId::Query));
}

bool OnAnswr(const Widgets& c) {
  return c.pointerOn == WindowId::Query && !c.failureUp && Inside(layout::kAnswr, c.pointerX, c.pointerY);
}

// Asks the driver for the image that belongs where the pointer is, when it differs from the last one or `always`.
void ShowShape(Widgets& c, bool always) {
  const PointerShape shape = OnAnswr(c) ? PointerShape::Text : PointerShape::Arrow;
  if (!always && shape == c.pointerShape) return;
  c.pointerShape = shape;
  TheDriver().setPointerShape(shape);
}

// A second press soon after the first and close to it selects the word there, as FLTK's input does; a third starts
// anew rather than counting as another double click. A masked box's one word is its whole text (SelectWord).
void ClickInAnswr(Widgets& c, bool shift, std::uint32_t timeMs) {
  c.focus = Focus::Answr;
  const bool twice = c.clickCounts && !shift && timeMs - c.clickMs <= kDoubleClickMs &&
                     std::abs(c.pointerX - c.clickX) <= kDoubleClickSlop &&
                     std::abs(c.pointerY - c.clickY) <= kDoubleClickSlop;
  c.clickCounts = !twice;
  c.clickMs = timeMs;
  c.clickX = c.pointerX;
  c.clickY = c.pointerY;
  if (twice) {
    c.answr.SelectWord(AnswrUnderPointer(c));
    return;
  }
  c.answr.MoveTo(AnswrUnderPointer(c), shift);
  c.answrDragged = true;
}

// As FLTK's input does: the press puts the caret at the click, the release pastes there.
void MiddleButton(Widgets& c, bool pressed) {
  if (pressed) {
    c.middlePressed = OnAnswr(c);
    if (!c.middlePressed) return;
    c.focus = Focus::Answr;
    c.answr.MoveTo(AnswrUnderPointer(c), false);
  } else {
    if (!c.middlePressed) return;
    c.middlePressed = false;
    PasteFrom(TheDriver().readPrimary);
  }
  Redraw(WindowId::Query);
}

}  // namespace

void InputPointerEnter(WindowId window, double x, double y) {
  Widgets& c = TheWidgets();
  c.pointerOn = window;
  c.pointerX = x;
  c.pointerY = y;
  // A surface of the driver's own, such as a title bar, has its images from the driver.
  if (window != WindowId::None) ShowShape(c, true);
}

void InputPointerLeave() {
  Widgets& c = TheWidgets();
  c.pointerOn = WindowId::None;
  c.answrDragged = false;
  c.middlePressed = false;
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerGone() { TheWidgets().pointerOn = WindowId::None; }

void InputPointerMotion(double x, double y) {
  Widgets& c = TheWidgets();
  c.pointerX = x;
  c.pointerY = y;
  if (c.pointerOn != WindowId::None) ShowShape(c, false);
  // The selection keeps its anchor, the logical offset the click hit, whatever stretches of the line it covers.
  if (c.answrDragged && c.pointerOn == WindowId::Query && !c.failureUp) {
    c.answr.MoveTo(AnswrUnderPointer(c), true);
    Redraw(WindowId::Query);
  }
  if (c.okPressed) Redraw(WindowId::Query);
}

void InputPointerButton(PointerButton button, bool pressed, KeyMods mods, std::uint32_t timeMs) {
  Widgets& c = TheWidgets();
  if (button == PointerButton::Middle) {
    MiddleButton(c, pressed);
    return;
  }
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
    if (Inside(layout::kAnswr, c.pointerX, c.pointerY)) ClickInAnswr(c, mods.shift, timeMs);
  } else {
    if (c.okPressed && onOK) c.okPending = true;
    c.okPressed = false;
    // A drag, a Shift+click or a double click has made the selection by now.
    OfferPrimary();
  }
  Redraw(WindowId::Query);
}

}  // namespace tamblo::widgets
