// The screen reader's holding of keys on X: a key event is offered to it with its keysym, key code and the core
// modifiers the server sent, and one it holds waits here, the whole event kept, until it decides.
#include <cstring>
#include <deque>

#include "platform/linux/x11/client.h"

namespace tamblo::x11 {

namespace {

std::deque<XKeyEvent>& TheHeld() {
  static std::deque<XKeyEvent> held;
  return held;
}

}  // namespace

// The key's text when it types printable text, else the keysym's name, as toolkits describe keys to screen readers.
bool HoldKey(const XKeyEvent& event) {
  const Client& c = TheClient();
  if (c.keyState == nullptr) return false;
  xkb_state_update_mask(c.keyState, event.state & 0xFFU, 0, 0, 0, 0, (event.state >> 13) & 0x3U);
  const xkb_keycode_t code = event.keycode;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState, code);
  char utf8[64];
  xkb_state_key_get_utf8(c.keyState, code, utf8, sizeof utf8);
  const auto first = static_cast<unsigned char>(utf8[0]);
  const bool printable = first >= 0x20 && first != 0x7F;
  if (!printable) xkb_keysym_get_name(sym, utf8, sizeof utf8);
  const TamA11yKey offered{.pressed = event.type == KeyPress ? 1 : 0,
                           .keysym = sym,
                           .keycode = event.keycode,
                           .modifiers = event.state,
                           .time = static_cast<unsigned>(event.time),
                           .text = utf8,
                           .isText = printable ? 1 : 0};
  const bool kept = widgets::InputOfferKey(offered);
  explicit_bzero(utf8, sizeof utf8);
  if (kept) TheHeld().push_back(event);
  return kept;
}

// The event carries the modifiers it came with, which it is handled with.
void KeyDecided(bool consumed) {
  std::deque<XKeyEvent>& held = TheHeld();
  if (held.empty()) return;
  XKeyEvent event = held.front();
  held.pop_front();
  if (!consumed) HandleKey(event);
}

}  // namespace tamblo::x11
