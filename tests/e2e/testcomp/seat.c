// wl_seat with its keyboard and pointer: the tests' keymap (vkbd_keymap.h), an XKB state that turns key presses
// into the modifiers sent, one keyboard focus that the text input and the clipboard follow, and pointer clicks.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include "../vkbd_keymap.h"
#include "testcomp.h"

static struct {
  struct wl_list seats;
  struct wl_list keyboards;
  struct wl_list pointers;
  uint32_t caps;
  int32_t repeat_rate;
  int32_t repeat_delay;
  struct Keymap map;
  struct xkb_context* context;
  struct xkb_keymap* keymap;
  struct xkb_state* state;
  int keymap_fd;
  uint32_t keymap_size;
  struct wl_array pressed;  // the evdev codes held down
} seat;

static bool SameClient(struct wl_resource* resource, const struct Surface* surface) {
  return surface != NULL && wl_resource_get_client(resource) == wl_resource_get_client(surface->resource);
}

static void SendModifiers(struct wl_resource* keyboard, uint32_t serial) {
  wl_keyboard_send_modifiers(keyboard, serial, xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_DEPRESSED),
                             xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_LATCHED),
                             xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_LOCKED),
                             xkb_state_serialize_layout(seat.state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static void SendEnter(struct wl_resource* keyboard, const struct Surface* surface) {
  const uint32_t serial = wl_display_next_serial(comp.display);
  wl_keyboard_send_enter(keyboard, serial, surface->resource, &seat.pressed);
  SendModifiers(keyboard, serial);
}

void SeatFocus(struct Surface* surface) {
  struct Surface* old = comp.keyboard_focus;
  struct wl_resource* keyboard = NULL;
  if (old != NULL) {
    const uint32_t serial = wl_display_next_serial(comp.display);
    wl_resource_for_each(keyboard, &seat.keyboards) {
      if (SameClient(keyboard, old)) wl_keyboard_send_leave(keyboard, serial, old->resource);
    }
  }
  comp.keyboard_focus = surface;
  // The selection comes before the keyboard focus, as the clipboard protocol says.
  if (surface != NULL) DataFocus(wl_resource_get_client(surface->resource));
  wl_resource_for_each(keyboard, &seat.keyboards) {
    if (SameClient(keyboard, surface)) SendEnter(keyboard, surface);
  }
  TextInputFocus(old, surface);
}

void SeatForget(const struct Surface* surface) {
  if (comp.keyboard_focus == surface) {
    comp.keyboard_focus = NULL;
    TextInputFocus(NULL, NULL);
  }
  if (comp.pointer_focus == surface) comp.pointer_focus = NULL;
}

void SeatKey(uint32_t code, bool down) {
  uint32_t* held = NULL;
  bool found = false;
  wl_array_for_each(held, &seat.pressed) {
    if (*held == code) {
      found = true;
      if (!down) *held = 0;
    }
  }
  if (down && !found) {
    uint32_t* slot = wl_array_add(&seat.pressed, sizeof *slot);
    if (slot == NULL) abort();
    *slot = code;
  }
  // Released keys leave zeros behind, which are squeezed out so enter lists only held keys.
  uint32_t* out = seat.pressed.data;
  wl_array_for_each(held, &seat.pressed) {
    if (*held != 0) *out++ = *held;
  }
  seat.pressed.size = (size_t)((char*)out - (char*)seat.pressed.data);

  const enum xkb_state_component changed =
      xkb_state_update_key(seat.state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  const uint32_t serial = wl_display_next_serial(comp.display);
  const uint32_t time = NowMs();
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &seat.keyboards) {
    if (!SameClient(keyboard, comp.keyboard_focus)) continue;
    wl_keyboard_send_key(keyboard, serial, time, code,
                         down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (changed != 0) SendModifiers(keyboard, wl_display_next_serial(comp.display));
  }
}

void SeatMods(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  xkb_state_update_mask(seat.state, depressed, latched, locked, 0, 0, group);
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &seat.keyboards) {
    if (SameClient(keyboard, comp.keyboard_focus)) SendModifiers(keyboard, wl_display_next_serial(comp.display));
  }
}

void SeatRepeat(int32_t rate, int32_t delay) {
  seat.repeat_rate = rate;
  seat.repeat_delay = delay;
  struct wl_resource* keyboard = NULL;
  wl_resource_for_each(keyboard, &seat.keyboards) {
    if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) {
      wl_keyboard_send_repeat_info(keyboard, rate, delay);
    }
  }
}

static void Tap(int code, bool shifted) {
  const uint32_t shift = (uint32_t)KeymapModifierCode(&seat.map, kShift) - 8;
  if (shifted) SeatKey(shift, true);
  SeatKey((uint32_t)code - 8, true);
  SeatKey((uint32_t)code - 8, false);
  if (shifted) SeatKey(shift, false);
}

bool SeatType(const char* text) {
  while (*text != '\0') {
    const xkb_keysym_t sym = xkb_utf32_to_keysym(NextCharacter(&text));
    const int plain = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&seat.map, sym);
    const int shifted = sym == XKB_KEY_NoSymbol || plain != 0 ? 0 : KeymapShiftedCode(&seat.map, sym);
    if (plain == 0 && shifted == 0) return false;
    Tap(plain != 0 ? plain : shifted, plain == 0);
  }
  return true;
}

bool SeatKeyName(const char* name, bool down) {
  xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
  int code = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&seat.map, sym);
  if (code == 0 && sym != XKB_KEY_NoSymbol) code = KeymapShiftedCode(&seat.map, sym);
  if (code == 0) return false;
  SeatKey((uint32_t)code - 8, down);
  return true;
}

void SeatCaps(uint32_t caps) {
  seat.caps = caps;
  struct wl_resource* resource = NULL;
  wl_resource_for_each(resource, &seat.seats) {
    wl_seat_send_capabilities(resource, caps);
  }
}

void SeatPointer(struct Surface* surface, double x, double y) {
  struct wl_resource* pointer = NULL;
  const uint32_t time = NowMs();
  if (comp.pointer_focus != surface) {
    const uint32_t serial = wl_display_next_serial(comp.display);
    wl_resource_for_each(pointer, &seat.pointers) {
      if (SameClient(pointer, comp.pointer_focus)) wl_pointer_send_leave(pointer, serial, comp.pointer_focus->resource);
      if (SameClient(pointer, surface)) {
        wl_pointer_send_enter(pointer, serial, surface->resource, wl_fixed_from_double(x), wl_fixed_from_double(y));
      }
    }
    comp.pointer_focus = surface;
  } else {
    wl_resource_for_each(pointer, &seat.pointers) {
      if (SameClient(pointer, surface)) {
        wl_pointer_send_motion(pointer, time, wl_fixed_from_double(x), wl_fixed_from_double(y));
      }
    }
  }
  wl_resource_for_each(pointer, &seat.pointers) {
    if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(pointer);
  }
}

void SeatButton(uint32_t button, bool down) {
  const uint32_t serial = wl_display_next_serial(comp.display);
  struct wl_resource* pointer = NULL;
  wl_resource_for_each(pointer, &seat.pointers) {
    if (!SameClient(pointer, comp.pointer_focus)) continue;
    wl_pointer_send_button(pointer, serial, NowMs(), button,
                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(pointer);
  }
}

static void DeviceRelease(const char* which, struct wl_resource* resource) {
  Emit("%s-release-request", which);
  wl_resource_destroy(resource);
}

static void KeyboardRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  DeviceRelease("keyboard", resource);
}

static const struct wl_keyboard_interface kKeyboard = {KeyboardRelease};

static void DeviceGone(struct wl_resource* resource) {
  wl_list_remove(wl_resource_get_link(resource));
  Emit("%s-gone", wl_resource_get_user_data(resource) == &seat.keyboards ? "keyboard" : "pointer");
}

static void GetKeyboard(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct wl_resource* keyboard =
      wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(resource), id);
  if (keyboard == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(keyboard, &kKeyboard, &seat.keyboards, DeviceGone);
  wl_list_insert(seat.keyboards.prev, wl_resource_get_link(keyboard));
  wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, seat.keymap_fd, seat.keymap_size);
  if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) {
    wl_keyboard_send_repeat_info(keyboard, seat.repeat_rate, seat.repeat_delay);
  }
  if (SameClient(keyboard, comp.keyboard_focus)) SendEnter(keyboard, comp.keyboard_focus);
  Emit("keyboard-created");
}

static void SetCursor(struct wl_client* client, struct wl_resource* resource, uint32_t serial,
                      struct wl_resource* surface, int32_t x, int32_t y) {
  (void)client;
  (void)resource;
  (void)serial;
  (void)surface;
  (void)x;
  (void)y;
}

static void PointerRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  DeviceRelease("pointer", resource);
}

static const struct wl_pointer_interface kPointer = {SetCursor, PointerRelease};

static void GetPointer(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct wl_resource* pointer =
      wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
  if (pointer == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(pointer, &kPointer, &seat.pointers, DeviceGone);
  wl_list_insert(seat.pointers.prev, wl_resource_get_link(pointer));
  Emit("pointer-created");
}

static void GetTouch(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  MakeStub(client, &wl_touch_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static void SeatRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct wl_seat_interface kSeat = {GetPointer, GetKeyboard, GetTouch, SeatRelease};

static void BindSeat(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_seat_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kSeat, NULL, NULL);
  ListResource(&seat.seats, resource);
  wl_seat_send_capabilities(resource, seat.caps);
  if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(resource, "seat0");
}

// Compiles the keymap here, which resolves its includes, and keeps its text in a sealed file for every keyboard.
static void MakeKeymap(void) {
  KeymapFill(&seat.map, comp.options.keymap_extra);
  seat.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (seat.context == NULL) Fail("no xkb context");
  seat.keymap = xkb_keymap_new_from_string(seat.context, KeymapSource(&seat.map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (seat.keymap == NULL) Fail("the keymap does not compile");
  seat.state = xkb_state_new(seat.keymap);
  char* text = xkb_keymap_get_as_string(seat.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = text == NULL ? 0 : strlen(text) + 1;  // the client reads it as a C string
  if (size == 0) Fail("the keymap has no text");
  seat.keymap_fd = memfd_create("tamblo-testcomp-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (seat.keymap_fd < 0 || write(seat.keymap_fd, text, size) != (ssize_t)size) Fail("cannot write the keymap");
  fcntl(seat.keymap_fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  seat.keymap_size = (uint32_t)size;
  free(text);
}

void SeatInit(void) {
  wl_list_init(&seat.seats);
  wl_list_init(&seat.keyboards);
  wl_list_init(&seat.pointers);
  wl_array_init(&seat.pressed);
  seat.caps = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;
  seat.repeat_rate = 25;
  seat.repeat_delay = 600;
  MakeKeymap();
  if (comp.options.seat_version < 1 || comp.options.seat_version > wl_seat_interface.version) {
    Fail("a wl_seat version this libwayland does not know");
  }
  wl_global_create(comp.display, &wl_seat_interface, comp.options.seat_version, NULL, BindSeat);
}
