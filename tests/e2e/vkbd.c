// The end-to-end tests' keyboard on a wlroots compositor: one virtual keyboard (zwp_virtual_keyboard_v1) that stays
// connected for the whole test, since a compositor may drop the first key of a keyboard it has just met. It reads
// commands on stdin, one a line, and answers each on stdout with "ok" once the compositor has taken every key, or
// with "error: WHY":
//   type TEXT     types the UTF-8 text, one key a character; capitals are shift plus the letter
//   key COMBO...  presses the combos in turn: a key name with any modifiers before it (Return, shift+Tab, ctrl+v)
//   code NAME     answers "ok CODE" with the XKB key code (an X key code too) of the key named NAME, pressing nothing
// Its keymap (vkbd_keymap.h) has keys for printable ASCII, a few named keys and every character of argv[1].
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "vkbd_keymap.h"

enum {
  kKeyDelayNs = 8000000,  // between key events, so a busy client reads them as a person's typing
};

struct Keyboard {
  struct wl_display* display;
  struct wl_seat* seat;
  struct zwp_virtual_keyboard_manager_v1* manager;
  struct zwp_virtual_keyboard_v1* keyboard;
  struct Keymap map;
  uint32_t modifier_masks[kModifierCount];
  uint32_t held;  // the modifier masks now down
};

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)version;
  struct Keyboard* kb = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && kb->seat == NULL) {
    kb->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    kb->manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  }
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Compiles the keymap here, which also resolves its includes, and hands the compiled text to the compositor.
static void UploadKeymap(struct Keyboard* kb) {
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == NULL) Fail("no xkb context");
  struct xkb_keymap* keymap = xkb_keymap_new_from_string(context, KeymapSource(&kb->map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == NULL) Fail("the keymap does not compile");
  for (int m = 0; m < kModifierCount; ++m) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, kModifierNames[m]);
    if (index == XKB_MOD_INVALID) Fail("a modifier missing from the keymap");
    kb->modifier_masks[m] = 1u << index;
  }
  char* compiled = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = compiled == NULL ? 0 : strlen(compiled) + 1;  // the compositor reads it as a C string
  if (size == 0) Fail("the keymap has no text");
  const int fd = memfd_create("tamblo-vkbd-keymap", MFD_CLOEXEC);
  if (fd < 0) Fail("memfd_create failed");
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, compiled + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write the keymap");
    done += (size_t)n;
  }
  zwp_virtual_keyboard_v1_keymap(kb->keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  if (wl_display_roundtrip(kb->display) < 0) Fail("the compositor refused the keymap");
  close(fd);
  free(compiled);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
}

static uint32_t NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

static void Pause(void) {
  const struct timespec delay = {0, kKeyDelayNs};
  nanosleep(&delay, NULL);
}

static void SendKey(struct Keyboard* kb, int code, int down) {
  zwp_virtual_keyboard_v1_key(kb->keyboard, NowMs(), (uint32_t)(code - 8),
                              down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  wl_display_flush(kb->display);
  Pause();
}

// A virtual keyboard's keys do not move its modifier state: the state is sent with each modifier key.
static void SendModifier(struct Keyboard* kb, int modifier, int down) {
  const int code = KeymapModifierCode(&kb->map, (enum Modifier)modifier);
  if (down) kb->held |= kb->modifier_masks[modifier];
  else kb->held &= ~kb->modifier_masks[modifier];
  zwp_virtual_keyboard_v1_key(kb->keyboard, NowMs(), (uint32_t)(code - 8),
                              down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  zwp_virtual_keyboard_v1_modifiers(kb->keyboard, kb->held, 0, 0, 0);
  wl_display_flush(kb->display);
  Pause();
}

// Presses and releases the key with the modifiers in mask (bits of enum Modifier) held round it.
static void Press(struct Keyboard* kb, int code, unsigned mask) {
  for (int m = 0; m < kModifierCount; ++m) {
    if (mask & (1u << m)) SendModifier(kb, m, 1);
  }
  SendKey(kb, code, 1);
  SendKey(kb, code, 0);
  for (int m = kModifierCount - 1; m >= 0; --m) {
    if (mask & (1u << m)) SendModifier(kb, m, 0);
  }
}

// Types the text; false, with why set, when a character has no key.
static int Type(struct Keyboard* kb, const char* text, char* why, size_t why_size) {
  while (*text != '\0') {
    const uint32_t cp = NextCharacter(&text);
    const xkb_keysym_t sym = xkb_utf32_to_keysym(cp);
    const int plain = KeymapPlainCode(&kb->map, sym);
    const int shifted = plain != 0 ? 0 : KeymapShiftedCode(&kb->map, sym);
    if (plain == 0 && shifted == 0) {
      snprintf(why, why_size, "no key for U+%04X", (unsigned)cp);
      return 0;
    }
    if (plain != 0) Press(kb, plain, 0);
    else Press(kb, shifted, 1u << kShift);
  }
  return 1;
}

// Presses one combo such as "Return" or "ctrl+shift+Tab"; false, with why set, when it names no key.
static int Combo(struct Keyboard* kb, char* combo, char* why, size_t why_size) {
  unsigned mask = 0;
  char* name = combo;
  for (char* plus = strchr(name, '+'); plus != NULL && plus[1] != '\0'; plus = strchr(name, '+')) {
    *plus = '\0';
    if (strcmp(name, "shift") == 0) mask |= 1u << kShift;
    else if (strcmp(name, "ctrl") == 0 || strcmp(name, "control") == 0) mask |= 1u << kControl;
    else if (strcmp(name, "alt") == 0) mask |= 1u << kAlt;
    else {
      snprintf(why, why_size, "no modifier named %s", name);
      return 0;
    }
    name = plus + 1;
  }
  const xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  const int code = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&kb->map, sym);
  if (code == 0) {
    snprintf(why, why_size, "no key named %s", name);
    return 0;
  }
  Press(kb, code, mask);
  return 1;
}

// Runs one command line, with what it answers besides "ok" in said; false, with why set, when it cannot.
static int Run(struct Keyboard* kb, char* line, char* said, size_t said_size, char* why, size_t why_size) {
  if (strncmp(line, "type ", 5) == 0) return Type(kb, line + 5, why, why_size);
  if (strncmp(line, "code ", 5) == 0) {
    const xkb_keysym_t sym = xkb_keysym_from_name(line + 5, XKB_KEYSYM_NO_FLAGS);
    const int code = sym == XKB_KEY_NoSymbol ? 0 : KeymapPlainCode(&kb->map, sym);
    if (code == 0) {
      snprintf(why, why_size, "no key named %s", line + 5);
      return 0;
    }
    snprintf(said, said_size, " %d", code);
    return 1;
  }
  if (strncmp(line, "key ", 4) == 0) {
    char* state = NULL;
    for (char* combo = strtok_r(line + 4, " ", &state); combo != NULL; combo = strtok_r(NULL, " ", &state)) {
      if (!Combo(kb, combo, why, why_size)) return 0;
    }
    return 1;
  }
  snprintf(why, why_size, "unknown command");
  return 0;
}

static void Connect(struct Keyboard* kb) {
  kb->display = wl_display_connect(NULL);
  if (kb->display == NULL) Fail("cannot connect to the Wayland display");
  struct wl_registry* registry = wl_display_get_registry(kb->display);
  wl_registry_add_listener(registry, &kRegistryListener, kb);
  if (wl_display_roundtrip(kb->display) < 0) Fail("the compositor went away");
  if (kb->seat == NULL) Fail("the compositor offers no seat");
  if (kb->manager == NULL) Fail("the compositor offers no zwp_virtual_keyboard_manager_v1");
  kb->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(kb->manager, kb->seat);
}

int main(int argc, char** argv) {
  static struct Keyboard kb;
  KeymapFill(&kb.map, argc > 1 ? argv[1] : "");

  Connect(&kb);
  UploadKeymap(&kb);
  // A compositor hands a keyboard's keymap to the focused client when that keyboard sends its first key, and a client
  // may lose the key that comes with it: shift goes first, before any window of the test is there.
  const int shift = KeymapModifierCode(&kb.map, kShift);
  SendKey(&kb, shift, 1);
  SendKey(&kb, shift, 0);
  if (wl_display_roundtrip(kb.display) < 0) Fail("the compositor went away");
  setvbuf(stdout, NULL, _IOLBF, 0);
  puts("ready");

  char* line = NULL;
  size_t capacity = 0;
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(kb.display), POLLIN, 0}};
  for (;;) {
    wl_display_flush(kb.display);
    if (poll(fds, 2, -1) < 0 && errno != EINTR) Fail("poll failed");
    if (fds[1].revents != 0 && wl_display_dispatch(kb.display) < 0) Fail("the compositor went away");
    if (fds[0].revents == 0) continue;
    const ssize_t n = getline(&line, &capacity, stdin);
    if (n < 0) break;
    if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
    char said[32] = "";
    char why[128] = "";
    const int done = Run(&kb, line, said, sizeof said, why, sizeof why);
    if (wl_display_roundtrip(kb.display) < 0) Fail("the compositor went away");
    if (done) printf("ok%s\n", said);
    else printf("error: %s\n", why);
  }
  free(line);
  zwp_virtual_keyboard_v1_destroy(kb.keyboard);
  wl_display_roundtrip(kb.display);
  wl_display_disconnect(kb.display);
  return 0;
}
