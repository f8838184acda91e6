// The keymap of the tests' virtual keyboard; see vkbd_keymap.h.
#include "vkbd_keymap.h"

#include <stdio.h>
#include <stdlib.h>

// The keys that text has no character for, each with its shifted keysym when it has one.
static const char* const kNamedKeys[][2] = {
    {"Return", NULL}, {"KP_Enter", NULL}, {"Tab", "ISO_Left_Tab"}, {"Escape", NULL}, {"BackSpace", NULL},
    {"Delete", NULL}, {"Home", NULL},     {"End", NULL},           {"Left", NULL},   {"Right", NULL},
    {"Up", NULL},     {"Down", NULL},     {"F4", NULL},            {"Insert", NULL},
};

static const char* const kModifierKeys[kModifierCount] = {"Shift_L", "Control_L", "Alt_L"};
static const char* const kModifierMaps[kModifierCount] = {"Shift", "Control", "Mod1"};
const char* const kModifierNames[kModifierCount] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT};

_Noreturn void Fail(const char* what) {
  fprintf(stderr, "tamblo_vkbd: %s\n", what);
  exit(1);
}

// Gives the keysyms a new key; fails when the key codes run out.
static void AddKey(struct Keymap* map, xkb_keysym_t plain, xkb_keysym_t shifted) {
  if (map->next_code > kLastCode) Fail("too many keys for one keymap");
  map->keys[map->next_code].plain = plain;
  map->keys[map->next_code].shifted = shifted;
  ++map->next_code;
}

static xkb_keysym_t NamedKeysym(const char* name) {
  const xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) Fail("a key name xkbcommon does not know");
  return sym;
}

int KeymapPlainCode(const struct Keymap* map, xkb_keysym_t sym) {
  for (int code = kFirstCode; code < map->next_code; ++code) {
    if (map->keys[code].plain == sym) return code;
  }
  return 0;
}

int KeymapShiftedCode(const struct Keymap* map, xkb_keysym_t sym) {
  for (int code = kFirstCode; code < map->next_code; ++code) {
    if (map->keys[code].shifted == sym) return code;
  }
  return 0;
}

uint32_t NextCharacter(const char** text) {
  const unsigned char* s = (const unsigned char*)*text;
  uint32_t cp = s[0];
  int more = 0;
  if (cp >= 0xF0) {
    cp &= 0x07;
    more = 3;
  } else if (cp >= 0xE0) {
    cp &= 0x0F;
    more = 2;
  } else if (cp >= 0xC0) {
    cp &= 0x1F;
    more = 1;
  } else if (cp >= 0x80) {
    cp = 0;
  }
  int i = 1;
  for (; i <= more; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      cp = 0;
      break;
    }
    cp = (cp << 6) | (s[i] & 0x3Fu);
  }
  *text += i;
  return cp;
}

static void AddCharacters(struct Keymap* map, const char* text) {
  while (*text != '\0') {
    const uint32_t cp = NextCharacter(&text);
    const xkb_keysym_t sym = xkb_utf32_to_keysym(cp);
    if (sym == XKB_KEY_NoSymbol) Fail("a character with no keysym");
    if (KeymapPlainCode(map, sym) == 0 && KeymapShiftedCode(map, sym) == 0) AddKey(map, sym, XKB_KEY_NoSymbol);
  }
}

static void AppendKeysymName(char** out, size_t* size, xkb_keysym_t sym) {
  char name[64];
  if (xkb_keysym_get_name(sym, name, sizeof name) < 0) Fail("a keysym without a name");
  const int n = snprintf(*out, *size, "%s", name);
  if (n < 0 || (size_t)n >= *size) Fail("keymap text too long");
  *out += n;
  *size -= (size_t)n;
}

static void Append(char** out, size_t* size, const char* text) {
  const int n = snprintf(*out, *size, "%s", text);
  if (n < 0 || (size_t)n >= *size) Fail("keymap text too long");
  *out += n;
  *size -= (size_t)n;
}

static void AppendCode(char** out, size_t* size, const char* format, int code) {
  const int n = snprintf(*out, *size, format, code, code);
  if (n < 0 || (size_t)n >= *size) Fail("keymap text too long");
  *out += n;
  *size -= (size_t)n;
}

const char* KeymapSource(const struct Keymap* map) {
  static char text[1 << 16];
  char* out = text;
  size_t size = sizeof text;
  Append(&out, &size, "xkb_keymap {\nxkb_keycodes \"tamblo\" {\nminimum = 8;\nmaximum = 255;\n");
  for (int code = kFirstCode; code < map->next_code; ++code) AppendCode(&out, &size, "<K%d> = %d;\n", code);
  Append(&out, &size, "};\nxkb_types \"tamblo\" { include \"complete\" };\n"
                      "xkb_compatibility \"tamblo\" { include \"complete\" };\nxkb_symbols \"tamblo\" {\n");
  for (int code = kFirstCode; code < map->next_code; ++code) {
    AppendCode(&out, &size, "key <K%d> { [ ", code);
    AppendKeysymName(&out, &size, map->keys[code].plain);
    if (map->keys[code].shifted != XKB_KEY_NoSymbol) {
      Append(&out, &size, ", ");
      AppendKeysymName(&out, &size, map->keys[code].shifted);
    }
    Append(&out, &size, " ] };\n");
  }
  for (int m = 0; m < kModifierCount; ++m) {
    Append(&out, &size, "modifier_map ");
    Append(&out, &size, kModifierMaps[m]);
    AppendCode(&out, &size, " { <K%d> };\n", KeymapModifierCode(map, (enum Modifier)m));
  }
  Append(&out, &size, "};\n};\n");
  return text;
}

int KeymapModifierCode(const struct Keymap* map, enum Modifier modifier) {
  return KeymapPlainCode(map, NamedKeysym(kModifierKeys[modifier]));
}

void KeymapFill(struct Keymap* map, const char* extra) {
  map->next_code = kFirstCode;
  for (int m = 0; m < kModifierCount; ++m) AddKey(map, NamedKeysym(kModifierKeys[m]), XKB_KEY_NoSymbol);
  for (size_t i = 0; i < sizeof kNamedKeys / sizeof kNamedKeys[0]; ++i) {
    AddKey(map, NamedKeysym(kNamedKeys[i][0]),
           kNamedKeys[i][1] != NULL ? NamedKeysym(kNamedKeys[i][1]) : XKB_KEY_NoSymbol);
  }
  for (int letter = 'a'; letter <= 'z'; ++letter) {
    AddKey(map, (xkb_keysym_t)letter, (xkb_keysym_t)(letter - 'a' + 'A'));
  }
  for (int ch = ' '; ch <= '~'; ++ch) {
    const char one[2] = {(char)ch, '\0'};
    AddCharacters(map, one);
  }
  AddCharacters(map, extra);
}
