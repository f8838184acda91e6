// The failure box's text and title: the same whatever went wrong, so no detail of the cause shows.
#pragma once

namespace tamblo::failbox {

inline constexpr char kText[] = "Invalid program parm, see documentation";
inline constexpr char kTitle[] = "Tamblo Input Error";

// The box as the Linux front ends draw it (Windows draws its own message box), in pixels at 96 dots per inch, after
// a Windows message box.
inline constexpr int kMargin = 12;
inline constexpr int kIconSize = 32;
inline constexpr int kGap = 12;
inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 23;
inline constexpr int kStripHeight = 42;
inline constexpr double kTextPoints = 9.0;

}  // namespace tamblo::failbox
