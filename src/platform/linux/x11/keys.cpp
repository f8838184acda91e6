// The keyboard on X: the server's keymap through xkbcommon-x11, dead keys and Compose through the locale's compose
// table, and key repeat as the server sends it, each repeat a press of its own; text an input method committed
// comes instead of the key's own.
#include <X11/XKBlib.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <X11/Xlib-xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/linux/x11/client.h"
#include "platform/linux/x11/xim.h"

namespace tamblo::x11 {

namespace {

// Reads the core keyboard's keymap from the server anew; the old one stays when that fails.
void LoadKeymap(Client& c) {
  c.keymapStale = false;
  xcb_connection_t* connection = XGetXCBConnection(c.display);
  if (c.keyboardDevice < 0) return;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(c.xkb, connection, c.keyboardDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return;
  xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, c.keyboardDevice);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  xkb_state_unref(c.keyState);
  xkb_keymap_unref(c.keymap);
  c.keymap = keymap;
  c.keyState = state;
}

// The compose table follows the locale, as libX11's does: LC_ALL, LC_CTYPE, LANG.
void LoadCompose(Client& c) {
  const char* locale = std::getenv("LC_ALL");
  if (locale == nullptr || *locale == '\0') locale = std::getenv("LC_CTYPE");
  if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
  if (locale == nullptr || *locale == '\0') locale = "C";
  xkb_compose_table* table = xkb_compose_table_new_from_locale(c.xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (table == nullptr) return;
  c.compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  xkb_compose_table_unref(table);
}

// Feeds a keysym through the compose table: the text it types, or none while a sequence is under way.
bool Compose(xkb_keysym_t& sym, Text& text) {
  const Client& c = TheClient();
  if (c.compose == nullptr || xkb_compose_state_feed(c.compose, sym) != XKB_COMPOSE_FEED_ACCEPTED) return true;
  switch (xkb_compose_state_get_status(c.compose)) {
    case XKB_COMPOSE_COMPOSING:
      return false;
    case XKB_COMPOSE_CANCELLED:
      xkb_compose_state_reset(c.compose);
      return false;
    case XKB_COMPOSE_COMPOSED: {
      char utf8[64];
      xkb_compose_state_get_utf8(c.compose, utf8, sizeof utf8);
      sym = xkb_compose_state_get_one_sym(c.compose);
      xkb_compose_state_reset(c.compose);
      text = FromUtf8(utf8);
      explicit_bzero(utf8, sizeof utf8);
      return true;
    }
    case XKB_COMPOSE_NOTHING:
      break;
  }
  return true;
}

// The keymap's state as the event's modifiers and group set it: the server's state when the key came.
void FollowState(const Client& c, unsigned int state) {
  xkb_state_update_mask(c.keyState, state & 0xFFU, 0, 0, 0, 0, (state >> 13) & 0x3U);
}

void Press(XKeyEvent& event) {
  Client& c = TheClient();
  c.inputTime = event.time;
  Text committed;
  if (XimCommit(event, committed)) {
    widgets::ImeChange change;
    change.commit = committed;
    widgets::InputImeDone(change);
    Wipe(change.commit);
    Wipe(committed);
    return;
  }
  if (c.keymapStale) LoadKeymap(c);
  if (c.keyState == nullptr) return;
  FollowState(c, event.state);
  const xkb_keycode_t code = event.keycode;
  xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState, code);
  char utf8[64];
  xkb_state_key_get_utf8(c.keyState, code, utf8, sizeof utf8);
  Text text = FromUtf8(utf8);
  explicit_bzero(utf8, sizeof utf8);
  if (Compose(sym, text)) widgets::InputKey(sym, text, ModsOf(event.state));
  Wipe(text);
}

}  // namespace

widgets::KeyMods ModsOf(unsigned int state) {
  return {(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0};
}

void FinishKeyboard() {
  Client& c = TheClient();
  if (c.xkb != nullptr) return;
  // Xlib's own XKB: repeats come as presses alone, and a change of the keyboard's mapping is told.
  int opcode = 0;
  int errorBase = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  int eventBase = 0;
  if (XkbQueryExtension(c.display, &opcode, &eventBase, &errorBase, &major, &minor) != 0) {
    c.xkbEventBase = eventBase;
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(c.display, True, &detectable);
    XkbSelectEvents(c.display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  }
  c.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (c.xkb == nullptr) return;
  xcb_connection_t* connection = XGetXCBConnection(c.display);
  if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) != 0) {
    c.keyboardDevice = xkb_x11_get_core_keyboard_device_id(connection);
  }
  LoadKeymap(c);
  LoadCompose(c);
}

void KeymapChanged() { TheClient().keymapStale = true; }

void KeyEvent(XKeyEvent& event) {
  if (!HoldKey(event)) HandleKey(event);
}

void HandleKey(XKeyEvent& event) {
  if (event.type == KeyPress) Press(event);
}

}  // namespace tamblo::x11
