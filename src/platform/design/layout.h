// The query window's design as the front ends draw it: geometry in twips, fonts in points, 0x00BBGGRR colours.
#pragma once

#include <cstdint>

namespace tamblo::layout {

inline constexpr int kTwipsPerInch = 1440;

struct Box {
  int left, top, width, height;  // twips within the client area, or on the screen for the window itself
};

struct Font {
  double points;
  bool bold;
};

// System colours are marked with the high bit, as 0x80000005 (window) and 0x80000008 (window text).
inline constexpr std::uint32_t kSysWindow = 0x80000005u;
inline constexpr std::uint32_t kSysWindowText = 0x80000008u;

inline constexpr char kTitle[] = "Tamblo v1.1";
inline constexpr char kFontFace[] = "MS Sans Serif";
inline constexpr Box kWindow{2415, 4110, 6150, 1290};  // position on the screen, then client size
inline constexpr std::uint32_t kWindowBack = 0x00FFFFFFu;
inline constexpr std::uint32_t kWindowText = 0x00000000u;
inline constexpr Font kWindowFont{9.75, true};

inline constexpr Box kPrompt{120, 240, 3735, 495};
inline constexpr Font kPromptFont{9.75, false};

inline constexpr Box kAnswr{4020, 240, 1995, 375};
inline constexpr std::uint32_t kAnswrBack = 0x00E0E0E0u;
inline constexpr std::uint32_t kAnswrText = 0x00FF0000u;
inline constexpr int kAnswrMaxLen = 40;
inline constexpr char32_t kMaskChar = U'*';

inline constexpr Box kOKbut{4620, 780, 1035, 375};
inline constexpr char kOKbutCaption[] = "&OK";
inline constexpr std::uint32_t kOKbutBack = 0x00808080u;
inline constexpr Font kOKbutFont{8.25, true};

inline constexpr Box kEMsg{120, 900, 3975, 255};
inline constexpr Font kEMsgFont{12.0, false};

// Twips to device pixels at the given dots per inch, rounded to nearest as MulDiv does.
constexpr int ToPixels(int twips, int dpi) {
  long long n = static_cast<long long>(twips) * dpi;
  return static_cast<int>((n + (n >= 0 ? kTwipsPerInch / 2 : -kTwipsPerInch / 2)) / kTwipsPerInch);
}

// A point size to device pixels at the given dots per inch.
constexpr int PointsToPixels(double points, int dpi) {
  // std::lround is not constexpr before C++23; for the positive sizes used here adding a half rounds to nearest.
  return static_cast<int>(points * dpi / 72.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

// The red, green and blue bytes of a 0x00BBGGRR colour.
constexpr std::uint8_t Red(std::uint32_t c) { return static_cast<std::uint8_t>(c & 0xFFu); }
constexpr std::uint8_t Green(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 8) & 0xFFu); }
constexpr std::uint8_t Blue(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 16) & 0xFFu); }

}  // namespace tamblo::layout
