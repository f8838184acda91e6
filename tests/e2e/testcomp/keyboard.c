// The seat's keyboard: the tests' keymap (vkbd_keymap.h), an XKB state that turns key presses into the modifiers
// sent, and the one keyboard focus, which the text input and the clipboard follow.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include "../vkbd_keymap.h"
#include "testcomp.h"

// Keyboard state shared by every wl_keyboard resource of every client.
static struct {
  // Resources are linked through their own links; KeyboardGone unlinks them.
  struct wl_list keyboards;
  int32_t repeat_rate;
  int32_t repeat_delay;
  struct Keymap map;
  struct xkb_context* context;
  struct xkb_keymap* keymap;
  struct xkb_state* state;
  // A sealed memfd holding the keymap text, sent to each new keyboard. keymap_size includes the
  // trailing NUL.
  int keymap_fd;
  uint32_t keymap_size;
  struct wl_array pressed;  // the evdev codes held down
} kb;

static void SendModifiers(struct wl_resource* keyboard, uint32_t serial) {
  // The current XKB state is split into the depressed, latched and locked masks plus the effective
  // layout as the group.
  wl_keyboard_send_modifiers(keyboard, serial, xkb_state_serialize_mods(kb.state, XKB_STATE_MODS_DEPRESSED),
                             xkb_state_serialize_mods(kb.state, XKB_STATE_MODS_LATCHED),
                             xkb_state_serialize_mods(kb.state, XKB_STATE_MODS_LOCKED),
                             xkb_state_serialize_layout(kb.state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static void SendEnter(struct wl_resource* keyboard, const struct Surface* surface) {
  const uint32_t serial = wl_display_next_serial(comp.display);
  // Enter carries the keys held now, followed by the modifiers under the same serial.
  wl_keyboard_send_enter(keyboard, serial, surface->resource, &kb.pressed);
  SendModifiers(keyboard, serial);
}

void SeatFocus(struct Surface* surface) {
  // The old focus is kept both to send leave events and for TextInputFocus, which needs old and
  // new.
  struct Surface* old = comp.keyboard_focus;
  struct wl_resource* keyboard = NULL;
  if (old != NULL) {
    // One serial is shared by every leave sent for this focus change.
    const uint32_t serial = wl_display_next_serial(comp.display);
    wl_resource_for_each(keyboard, &kb.keyboards) {
      if (ClientOwns(keyboard, old)) wl_keyboard_send_leave(keyboard, serial, old->resource);
    }
  }
  comp.keyboard_focus = surface;
  // The selection comes before the keyboard focus, as the clipboard protocol says.
  if (surface != NULL) DataFocus(wl_resource_get_client(surface->resource));
  if (surface != NULL) PrimaryFocus(wl_resource_get_client(surface->resource));
  wl_resource_for_each(keyboard, &kb.keyboards) {
    // With a NULL surface no enter is sent, so focusing nothing only sends leaves.
    if (surface != NULL && ClientOwns(keyboard, surface)) SendEnter(keyboard, surface);
  }
  TextInputFocus(old, surface);
}

void SeatKey(uint32_t code, bool down) {
  uint32_t* held = NULL;
  bool found = false;
  // A repeated press of a held key is not added twice. A release zeroes every matching entry.
  wl_array_for_each(held, &kb.pressed) {
    if (*held == code) {
      found = true;
      if (!down) *held = 0;
    }
  }
  if (down && !found) {
    uint32_t* slot = wl_array_add(&kb.pressed, sizeof *slot);
    if (slot == NULL) abort();
    *slot = code;
  }
  // Released keys leave zeros behind, which are squeezed out so enter lists only held keys.
  uint32_t* out = kb.pressed.data;
  wl_array_for_each(held, &kb.pressed) {
    if (*held != 0) *out++ = *held;
  }
  // For example, pressed {30, 42} with 30 released becomes {0, 42}, is squeezed to {42}, and size
  // becomes 4 bytes.
  kb.pressed.size = (size_t)((char*)out - (char*)kb.pressed.data);

  // XKB keycodes are evdev codes plus 8. changed is non-zero when modifier or layout state moved,
  // as on a Shift press.
  const enum xkb_state_component changed =
      xkb_state_update_key(kb.state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  // Every focused keyboard receives the key with the same serial and time.
  const uint32_t serial = wl_display_next_serial(comp.display);
  const uint32_t time = NowMs();
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &kb.keyboards) {
    if (!ClientOwns(keyboard, comp.keyboard_focus)) continue;
    wl_keyboard_send_key(keyboard, serial, time, code,
                         down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // Modifiers follow the key, with a serial of their own, only when XKB reports a change.
    if (changed != 0) SendModifiers(keyboard, wl_display_next_serial(comp.display));
  }
}

void SeatMods(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  // The three masks are set directly, and the group becomes the locked layout while the base and
  // latched layouts are 0.
  xkb_state_update_mask(kb.state, depressed, latched, locked, 0, 0, group);
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &kb.keyboards) {
    if (ClientOwns(keyboard, comp.keyboard_focus)) SendModifiers(keyboard, wl_display_next_serial(comp.display));
  }
}

void SeatRepeat(int32_t rate, int32_t delay) {
  kb.repeat_rate = rate;
  kb.repeat_delay = delay;
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &kb.keyboards) {
    // Keyboards bound at a version without repeat_info are left out.
    if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) {
      wl_keyboard_send_repeat_info(keyboard, rate, delay);
    }
  }
}

static void Tap(int code, bool shifted) {
  // Keymap codes are XKB keycodes, so 8 is subtracted to get the evdev code SeatKey expects.
  const uint32_t shift = (uint32_t)KeymapModifierCode(&kb.map, kShift) - 8;
  // Shift is held around the press and release, so the client sees the key's shifted level.
  if (shifted) SeatKey(shift, true);
  SeatKey((uint32_t)code - 8, true);
  SeatKey((uint32_t)code - 8, false);
  if (shifted) SeatKey(shift, false);
}

bool SeatType(const char* text) {
  while (*text != '\0') {
    const xkb_keysym_t sym = xkb_utf32_to_keysym(NextCharacter(&text));
    // A key that gives the symbol unshifted is preferred. The shifted lookup runs only when there
    // is none.
    const int plain = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&kb.map, sym);
    const int shifted = sym == XKB_KEY_NoSymbol || plain != 0 ? 0 : KeymapShiftedCode(&kb.map, sym);
    // Typing stops at the first character the keymap cannot produce; the characters before it have
    // already been sent.
    if (plain == 0 && shifted == 0) return false;
    Tap(plain != 0 ? plain : shifted, plain == 0);
  }
  return true;
}

bool SeatKeyName(const char* name, bool down) {
  xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  // An exact name is tried first, then a case-insensitive match.
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
  int code = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&kb.map, sym);
  if (code == 0 && sym != XKB_KEY_NoSymbol) code = KeymapShiftedCode(&kb.map, sym);
  if (code == 0) return false;
  // Only the key itself is pressed, with no Shift added, even when the symbol was found on the
  // shifted level.
  SeatKey((uint32_t)code - 8, down);
  return true;
}

static void KeyboardRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  // The release is reported here; KeyboardGone then reports keyboard-gone as the resource dies.
  Emit("keyboard-release-request");
  wl_resource_destroy(resource);
}

static const struct wl_keyboard_interface kKeyboard = {KeyboardRelease};

static void KeyboardGone(struct wl_resource* resource) {
  // The resource must leave kb.keyboards before it is freed, or later loops would visit it.
  wl_list_remove(wl_resource_get_link(resource));
  Emit("keyboard-gone");
}

void KeyboardCreate(struct wl_client* client, uint32_t version, uint32_t id) {
  struct wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, (int)version, id);
  if (keyboard == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(keyboard, &kKeyboard, NULL, KeyboardGone);
  // New keyboards go at the tail, so the list keeps creation order.
  wl_list_insert(kb.keyboards.prev, wl_resource_get_link(keyboard));
  // Every keyboard is sent the same fd. Because it is sealed, no client can alter what the others
  // map.
  wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, kb.keymap_fd, kb.keymap_size);
  if (version >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) {
    wl_keyboard_send_repeat_info(keyboard, kb.repeat_rate, kb.repeat_delay);
  }
  struct Surface* focus = comp.keyboard_focus;
  // A keyboard created while its client already has focus is sent enter at once.
  if (focus != NULL && ClientOwns(keyboard, focus)) SendEnter(keyboard, focus);
  Emit("keyboard-created");
}

// Compiles the keymap here, which resolves its includes, and keeps its text in a sealed file for every keyboard.
static void MakeKeymap(void) {
  KeymapFill(&kb.map, comp.options.keymap_extra);
  kb.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (kb.context == NULL) Fail("no xkb context");
  kb.keymap = xkb_keymap_new_from_string(kb.context, KeymapSource(&kb.map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (kb.keymap == NULL) Fail("the keymap does not compile");
  kb.state = xkb_state_new(kb.keymap);
  char* text = xkb_keymap_get_as_string(kb.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = text == NULL ? 0 : strlen(text) + 1;  // the client reads it as a C string
  if (size == 0) Fail("the keymap has no text");
  // The file is written, then sealed against shrinking, growing, writing and further sealing, so
  // its contents stay fixed for every client that maps it.
  kb.keymap_fd = memfd_create("tamblo-testcomp-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (kb.keymap_fd < 0 || write(kb.keymap_fd, text, size) != (ssize_t)size) Fail("cannot write the keymap");
  fcntl(kb.keymap_fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  kb.keymap_size = (uint32_t)size;
  free(text);
}

void KeyboardInit(void) {
  wl_list_init(&kb.keyboards);
  wl_array_init(&kb.pressed);
  // These defaults (25 keys per second, 600 ms delay) hold until a repeat command changes them.
  kb.repeat_rate = 25;
  kb.repeat_delay = 600;
  MakeKeymap();
}
