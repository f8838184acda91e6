// The pointer: a click on OK presses it when pressed and released inside, a click in the answer box gives it the
// focus and puts the caret at the click (Shift keeps the selection's anchor, and dragging selects).
#include <linux/input-event-codes.h>

#include <cstddef>

#include "platform/wayland/client.h"

namespace tamblo::wayland {

namespace {

// The caret offset under the pointer: its x in the box's text, scroll included, in logical pixels.
std::size_t AnswrUnderPointer(const Client& c) {
  return AnswrHit(c.pointerX - Px(layout::kAnswr.left) - 3 + static_cast<double>(c.answrScroll) / ScaleOf(c.query));
}

void Enter(wl_surface* surface, double x, double y) {
  Client& c = TheClient();
  c.pointerOn = surface;
  c.pointerX = x;
  c.pointerY = y;
}

void Leave() {
  Client& c = TheClient();
  c.pointerOn = nullptr;
  c.answrDragged = false;
  if (c.okPressed) Redraw(c.query);
}

void Motion(double x, double y) {
  Client& c = TheClient();
  c.pointerX = x;
  c.pointerY = y;
  // The selection keeps its anchor, the logical offset the click hit, whatever stretches of the line it covers.
  if (c.answrDragged && c.pointerOn == c.query.surface && !c.failureUp) {
    c.answr.MoveTo(AnswrUnderPointer(c), true);
    Redraw(c.query);
  }
  if (c.okPressed) Redraw(c.query);
}

void ClickInAnswr(Client& c) {
  c.focus = Focus::Answr;
  const bool shift = c.keyState != nullptr &&
                     xkb_state_mod_name_is_active(c.keyState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
  c.answr.MoveTo(AnswrUnderPointer(c), shift);
  c.answrDragged = true;
}

void Button(std::uint32_t serial, std::uint32_t button, std::uint32_t state) {
  Client& c = TheClient();
  if (button != BTN_LEFT) return;
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  if (pressed) c.inputSerial = serial;
  if (!pressed) c.answrDragged = false;
  if (c.pointerOn == c.failure.surface && c.failureUp) {
    FailureButton(pressed);
    return;
  }
  if (c.pointerOn != c.query.surface || c.failureUp) return;
  const bool onOK = Inside(layout::kOKbut, c.pointerX, c.pointerY);
  if (pressed) {
    c.okPressed = onOK;
    if (onOK) c.focus = Focus::OKbut;
    if (Inside(layout::kAnswr, c.pointerX, c.pointerY)) ClickInAnswr(c);
  } else {
    if (c.okPressed && onOK) c.okPending = true;
    c.okPressed = false;
  }
  Redraw(c.query);
}

// A click while a paste is read waits for it, as keys do, so OK never takes the answer without the paste.
void OnEnter(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* surface, wl_fixed_t x,
             wl_fixed_t y) {
  const double px = wl_fixed_to_double(x);
  const double py = wl_fixed_to_double(y);
  if (!PutOffInput([=] { Enter(surface, px, py); })) Enter(surface, px, py);
}

void OnLeave(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {
  if (!PutOffInput(Leave)) Leave();
}

void OnMotion(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, wl_fixed_t x, wl_fixed_t y) {
  const double px = wl_fixed_to_double(x);
  const double py = wl_fixed_to_double(y);
  if (!PutOffInput([=] { Motion(px, py); })) Motion(px, py);
}

void OnButton(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t serial, std::uint32_t /*time*/,
              std::uint32_t button, std::uint32_t state) {
  if (!PutOffInput([=] { Button(serial, button, state); })) Button(serial, button, state);
}

void OnAxis(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/,
            wl_fixed_t /*value*/) {}

void OnFrame(void* /*data*/, wl_pointer* /*pointer*/) {}

void OnAxisSource(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*source*/) {}

void OnAxisStop(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/) {}

void OnAxisDiscrete(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/, std::int32_t /*discrete*/) {}

const wl_pointer_listener kPointerListener{OnEnter, OnLeave,      OnMotion,   OnButton,      OnAxis,
                                           OnFrame, OnAxisSource, OnAxisStop, OnAxisDiscrete, nullptr};

}  // namespace

void SetUpPointer() {
  Client& c = TheClient();
  c.pointer = wl_seat_get_pointer(c.seat);
  wl_pointer_add_listener(c.pointer, &kPointerListener, nullptr);
}

}  // namespace tamblo::wayland
