// The program's icon as platform-free data, so each front end builds its own image from the same picture:
// a tiny prompt window (navy title bar, white body, a grey answer box with blue asterisks, a small grey button).
#pragma once

#include <cstdint>

namespace tamblo::icon {

struct Rgb {
  std::uint8_t red, green, blue;
};

// The standard 16-colour VGA palette in the order Windows uses for 4-bit images.
inline constexpr Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},  // black, maroon, green, olive
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},  // navy, purple, teal, silver
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},  // grey, red, lime, yellow
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},  // blue, fuchsia, aqua, white
};

// A pixel is a hexadecimal digit naming its palette entry, or this character where the icon is transparent.
inline constexpr char kTransparent = '.';

// The palette index a pixel character names, or -1 for a transparent (or unknown) character.
constexpr int PaletteIndex(char pixel) {
  if (pixel >= '0' && pixel <= '9') return pixel - '0';
  if (pixel >= 'a' && pixel <= 'f') return pixel - 'a' + 10;
  return -1;
}

// Rows from top to bottom, each as many characters wide as the image is high.
inline constexpr int kSize32 = 32;
inline constexpr const char* kIcon32[kSize32] = {
    "................................",
    "................................",
    ".000000000000000000000000000000.",
    ".044444444444444444444444444440.",
    ".044444444444444444444444444440.",
    ".044fffffffff444444444444444440.",
    ".044444444444444444444444444440.",
    ".044444444444444444444444444440.",
    ".0ffffffffffffffffffffffffffff0.",
    ".0f000f0000f00f00000ffffffffff0.",
    ".0ffffffffffffffffffffffffffff0.",
    ".0f0000f0000ffffffffffffffffff0.",
    ".0ffffffffffffffffffffffffffff0.",
    ".0f88888888888888888888888888f0.",
    ".0f87777777777777777777777778f0.",
    ".0f877c7c7c77c7c7c77c7c7c7078f0.",
    ".0f8777ccc7777ccc7777ccc77078f0.",
    ".0f877ccccc77ccccc77ccccc7078f0.",
    ".0f8777ccc7777ccc7777ccc77078f0.",
    ".0f877c7c7c77c7c7c77c7c7c7078f0.",
    ".0f87777777777777777777777778f0.",
    ".0f88888888888888888888888888f0.",
    ".0ffffffffffffffffffffffffffff0.",
    ".0ffffffffffffffff88888888880f0.",
    ".0ffffffffffffffff88fff8f8f80f0.",
    ".0ffffffffffffffff88f8f8ff880f0.",
    ".0ffffffffffffffff88fff8f8f80f0.",
    ".0ffffffffffffffff00000000000f0.",
    ".0ffffffffffffffffffffffffffff0.",
    ".000000000000000000000000000000.",
    "................................",
    "................................",
};

inline constexpr int kSize16 = 16;
inline constexpr const char* kIcon16[kSize16] = {
    "0000000000000000",
    "0444444444444440",
    "04fffff444444440",
    "0444444444444440",
    "0ffffffffffffff0",
    "0f000f000ffffff0",
    "0ffffffffffffff0",
    "0f888888888888f0",
    "0f87c7c7c7c708f0",
    "0f877c777c7708f0",
    "0f87c7c7c7c708f0",
    "0f888888888888f0",
    "0ffffffffffffff0",
    "0ffffffff88888f0",
    "0ffffffff88888f0",
    "0000000000000000",
};

}  // namespace tamblo::icon
