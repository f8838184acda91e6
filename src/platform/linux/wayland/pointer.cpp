// The pointer on Wayland: where it is on which window, and the left and middle buttons with the modifiers held,
// reported to the widgets (what a click does is theirs), each in order with the keys around a paste.
#include <linux/input-event-codes.h>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

void Button(std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state) {
  if (button != BTN_LEFT && button != BTN_MIDDLE) return;
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  if (pressed) TheClient().inputSerial = serial;
  const auto which = button == BTN_LEFT ? widgets::PointerButton::Main : widgets::PointerButton::Middle;
  widgets::InputPointerButton(which, pressed, ModsNow(), time);
}

// A click while a paste is read waits for it, as keys do, so OK never takes the answer without the paste.
// The pointer's image is set with the latest enter's serial, even when the widgets hear of the enter late.
void OnEnter(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
             wl_fixed_t y) {
  TheClient().pointerSerial = serial;
  const double px = wl_fixed_to_double(x);
  const double py = wl_fixed_to_double(y);
  const WindowId id = IdOf(surface);
  if (!PutOffInput([=] { widgets::InputPointerEnter(id, px, py); })) widgets::InputPointerEnter(id, px, py);
}

void OnLeave(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {
  if (!PutOffInput(widgets::InputPointerLeave)) widgets::InputPointerLeave();
}

void OnMotion(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, wl_fixed_t x, wl_fixed_t y) {
  const double px = wl_fixed_to_double(x);
  const double py = wl_fixed_to_double(y);
  if (!PutOffInput([=] { widgets::InputPointerMotion(px, py); })) widgets::InputPointerMotion(px, py);
}

void OnButton(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t serial, std::uint32_t time,
              std::uint32_t button, std::uint32_t state) {
  if (!PutOffInput([=] { Button(serial, time, button, state); })) Button(serial, time, button, state);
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
