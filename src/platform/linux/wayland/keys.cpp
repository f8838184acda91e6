// The keyboard: the compositor's keymap through xkbcommon, dead keys and Compose through the locale's compose
// table, and key repeat at the compositor's rate, timed by a timerfd the event loop watches.
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstring>
#include <cstdlib>
#include <string>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// Compiles a keymap the compositor sent, and closes its fd.
void CompileKeymap(std::int32_t fd, std::uint32_t size) {
  Client& c = TheClient();
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_string(c.xkb, static_cast<const char*>(map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(map, size);
  if (keymap == nullptr) return;
  xkb_state_unref(c.keyState);
  xkb_keymap_unref(c.keymap);
  c.keymap = keymap;
  c.keyState = xkb_state_new(keymap);
}

void OnKeymap(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  Client& c = TheClient();
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  // Before the first frame the keymap waits: compiling it takes milliseconds no key needs until the window shows.
  if (c.xkb == nullptr) {
    if (c.pendingKeymap >= 0) close(c.pendingKeymap);
    c.pendingKeymap = fd;
    c.pendingKeymapSize = size;
    return;
  }
  CompileKeymap(fd, size);
}

void Enter(wl_surface* surface) { widgets::InputFocus(IdOf(surface), true); }

void Leave(wl_surface* surface) { widgets::InputFocus(IdOf(surface), false); }

// The keys held as Tamblo gets the focus were pressed elsewhere: none of them repeats here.
void OnEnter(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* surface,
             wl_array* /*keys*/) {
  TheClient().keyboardFocused = true;
  if (!PutOffInput([surface] { Enter(surface); })) Enter(surface);
}

// Every key counts as released once the focus has gone: their releases go elsewhere.
// libwayland fixes a listener's parameter types.
// cppcheck-suppress constParameter
void OnLeave(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* surface) {
  Client& c = TheClient();
  c.keyboardFocused = false;
  c.keysDown.clear();
  StopRepeat();
  if (!PutOffInput([surface] { Leave(surface); })) Leave(surface);
}

// Feeds a keysym through the compose table: the text it types, or none while a sequence is under way.
bool Compose(xkb_keysym_t& sym, Text& text) {
  Client& c = TheClient();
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

void Press(std::uint32_t key) {
  Client& c = TheClient();
  if (c.keyState == nullptr) return;
  const xkb_keycode_t code = key + 8;
  xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState, code);
  char utf8[64];
  xkb_state_key_get_utf8(c.keyState, code, utf8, sizeof utf8);
  Text text = FromUtf8(utf8);
  explicit_bzero(utf8, sizeof utf8);
  if (!Compose(sym, text)) return;
  widgets::InputKey(sym, text, ModsNow());
  Wipe(text);
}

void Arm(int ms, int intervalMs) {
  const Client& c = TheClient();
  itimerspec timer{};
  timer.it_value.tv_sec = ms / 1000;
  timer.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  timer.it_interval.tv_sec = intervalMs / 1000;
  timer.it_interval.tv_nsec = static_cast<long>(intervalMs % 1000) * 1000000L;
  timerfd_settime(c.repeatFd, 0, &timer, nullptr);
}

void Key(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state) {
  if (!HoldKey(serial, time, key, state)) HandleKey(serial, key, state);
}

// A release stops the key's repeat as it comes, even while the screen reader or a paste holds the event itself.
void OnKey(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
           std::uint32_t state) {
  Client& c = TheClient();
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    c.keysDown.insert(key);
  } else {
    c.keysDown.erase(key);
    if (key == c.repeatKey) StopRepeat();
  }
  if (!PutOffInput([=] { Key(serial, time, key, state); })) Key(serial, time, key, state);
}

void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  const Client& c = TheClient();
  if (c.keyState != nullptr) xkb_state_update_mask(c.keyState, depressed, latched, locked, 0, 0, group);
}

void OnModifiers(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (!PutOffInput([=] { Modifiers(depressed, latched, locked, group); })) {
    Modifiers(depressed, latched, locked, group);
  }
}

void OnRepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, std::int32_t rate, std::int32_t delay) {
  Client& c = TheClient();
  c.repeatRate = rate;
  c.repeatDelay = delay;
}

const wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

}  // namespace

widgets::KeyMods ModsNow() {
  const Client& c = TheClient();
  if (c.keyState == nullptr) return {};
  const auto active = [&c](const char* name) {
    return xkb_state_mod_name_is_active(c.keyState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT)};
}

void HandleKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state) {
  Client& c = TheClient();
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    if (key == c.repeatKey) StopRepeat();
    return;
  }
  c.inputSerial = serial;
  StopRepeat();
  // A press let through late repeats only while the compositor still has it down and Tamblo has the focus.
  const bool down = c.keyboardFocused && c.keysDown.contains(key);
  if (down && c.keymap != nullptr && c.repeatRate > 0 && xkb_keymap_key_repeats(c.keymap, key + 8) != 0) {
    c.repeatKey = key;
    Arm(c.repeatDelay, 1000 / c.repeatRate);
  }
  Press(key);
}

void SetUpKeyboard() {
  Client& c = TheClient();
  c.keyboard = wl_seat_get_keyboard(c.seat);
  wl_keyboard_add_listener(c.keyboard, &kKeyboardListener, nullptr);
}

void FinishKeyboard() {
  Client& c = TheClient();
  if (c.xkb != nullptr) return;
  c.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (c.xkb == nullptr) return;
  if (c.pendingKeymap >= 0) CompileKeymap(c.pendingKeymap, c.pendingKeymapSize);
  c.pendingKeymap = -1;
  // The compose table follows the locale, as libX11's does: LC_ALL, LC_CTYPE, LANG.
  const char* locale = std::getenv("LC_ALL");
  if (locale == nullptr || *locale == '\0') locale = std::getenv("LC_CTYPE");
  if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
  if (locale == nullptr || *locale == '\0') locale = "C";
  xkb_compose_table* table = xkb_compose_table_new_from_locale(c.xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (table != nullptr) {
    c.compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    xkb_compose_table_unref(table);
  }
  c.repeatFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

void StopRepeat() {
  Client& c = TheClient();
  c.repeatKey = 0;
  if (c.repeatFd >= 0) Arm(0, 0);
}

void RepeatKey() {
  const Client& c = TheClient();
  std::uint64_t expirations = 0;
  if (read(c.repeatFd, &expirations, sizeof expirations) != sizeof expirations) return;
  if (c.repeatKey != 0 && c.keyboardFocused) Press(c.repeatKey);
}

}  // namespace tamblo::wayland
