// The screen reader's holding of keys on Wayland: a key event is offered to it with X's keysym, key code and core
// modifiers, which xkbcommon's are bit for bit, and one it holds waits here, with the modifiers active when it came,
// until it decides.
#include <cstring>
#include <deque>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// A key event the screen reader holds, with the modifiers that were active when it came, which it is handled with.
struct HeldKey {
  std::uint32_t serial;
  std::uint32_t key;
  std::uint32_t state;
  xkb_mod_mask_t depressed;
  xkb_mod_mask_t latched;
  xkb_mod_mask_t locked;
  xkb_layout_index_t layout;
};

std::deque<HeldKey>& TheHeld() {
  static std::deque<HeldKey> held;
  return held;
}

}  // namespace

bool HoldKey(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state) {
  const Client& c = TheClient();
  if (c.keyState == nullptr) return false;
  const xkb_keycode_t code = key + 8;  // X's key code, as xkbcommon numbers keys
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState, code);
  char utf8[64];
  xkb_state_key_get_utf8(c.keyState, code, utf8, sizeof utf8);
  const auto first = static_cast<unsigned char>(utf8[0]);
  const bool printable = first >= 0x20 && first != 0x7F;
  if (!printable) xkb_keysym_get_name(sym, utf8, sizeof utf8);
  // xkbcommon's keysyms are X's, and a keymap's first eight modifiers are X's core ones, bit for bit.
  const TamA11yKey offered{.pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED ? 1 : 0,
                           .keysym = sym,
                           .keycode = code,
                           .modifiers = xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_EFFECTIVE) & 0xFFU,
                           .time = time,
                           .text = utf8,
                           .isText = printable ? 1 : 0};
  const bool kept = widgets::InputOfferKey(offered);
  explicit_bzero(utf8, sizeof utf8);
  if (!kept) return false;
  TheHeld().push_back({serial, key, state, xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_DEPRESSED),
                       xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_LATCHED),
                       xkb_state_serialize_mods(c.keyState, XKB_STATE_MODS_LOCKED),
                       xkb_state_serialize_layout(c.keyState, XKB_STATE_LAYOUT_EFFECTIVE)});
  return true;
}

void KeyDecided(bool consumed) {
  std::deque<HeldKey>& held = TheHeld();
  if (held.empty()) return;
  const HeldKey key = held.front();
  held.pop_front();
  const Client& c = TheClient();
  if (consumed || c.keyState == nullptr) return;
  // Handled with the modifiers it came with, then those of now again.
  const auto now = [&c](xkb_state_component component) { return xkb_state_serialize_mods(c.keyState, component); };
  const xkb_mod_mask_t depressed = now(XKB_STATE_MODS_DEPRESSED);
  const xkb_mod_mask_t latched = now(XKB_STATE_MODS_LATCHED);
  const xkb_mod_mask_t locked = now(XKB_STATE_MODS_LOCKED);
  const xkb_layout_index_t layout = xkb_state_serialize_layout(c.keyState, XKB_STATE_LAYOUT_EFFECTIVE);
  xkb_state_update_mask(c.keyState, key.depressed, key.latched, key.locked, 0, 0, key.layout);
  HandleKey(key.serial, key.key, key.state);
  if (c.keyState != nullptr) xkb_state_update_mask(c.keyState, depressed, latched, locked, 0, 0, layout);
}

}  // namespace tamblo::wayland
