// The keymap of the tests' virtual keyboard (vkbd.c): which keysyms sit on which key, and the keymap's XKB text.
#ifndef TAMBLO_TESTS_E2E_VKBD_KEYMAP_H_
#define TAMBLO_TESTS_E2E_VKBD_KEYMAP_H_

#include <stdint.h>

#include <xkbcommon/xkbcommon.h>

enum {
  kFirstCode = 9,   // the lowest XKB key code that maps to a Linux key code (XKB codes are Linux codes plus 8)
  kLastCode = 255,  // X clients behind Xwayland see no key above 255
};

enum Modifier { kShift, kControl, kAlt, kModifierCount };

// xkbcommon's name of each modifier, to find its mask in a compiled keymap.
extern const char* const kModifierNames[kModifierCount];

// One key: its keysyms on the plain and the shifted level (XKB_KEY_NoSymbol when it has none).
struct Key {
  xkb_keysym_t plain;
  xkb_keysym_t shifted;
};

// The keys from kFirstCode up to next_code, indexed by XKB key code.
struct Keymap {
  struct Key keys[kLastCode + 1];
  int next_code;
};

// Says what failed on stderr and ends the program with status 1.
_Noreturn void Fail(const char* what);

// Fills the keymap: shift, control and alt, the named keys (Return, Tab, Escape, BackSpace and a few more), a to z
// with their capitals on the shift level, and a key of its own for every other printable ASCII character and every
// character of extra (UTF-8).
void KeymapFill(struct Keymap* map, const char* extra);

// The key code whose plain level is sym, or 0.
int KeymapPlainCode(const struct Keymap* map, xkb_keysym_t sym);

// The key code whose shifted level is sym, or 0.
int KeymapShiftedCode(const struct Keymap* map, xkb_keysym_t sym);

// The key code of the modifier's own key.
int KeymapModifierCode(const struct Keymap* map, enum Modifier modifier);

// The keymap as XKB text, with the standard types and compatibility rules brought in by name; the text lives until
// the next call.
const char* KeymapSource(const struct Keymap* map);

// The next character of the UTF-8 text at *text, advancing past it; 0 for bytes that are not UTF-8.
uint32_t NextCharacter(const char** text);

#endif  // TAMBLO_TESTS_E2E_VKBD_KEYMAP_H_
