// The failure box's text and title: the same whatever went wrong, so no detail of the cause shows.
#pragma once

namespace tamblo::failbox {

inline constexpr char kText[] = "Invalid program parm, see documentation";
inline constexpr char kTitle[] = "Tamblo Input Error";

}  // namespace tamblo::failbox
