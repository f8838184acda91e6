// The one failure path.
#pragma once

namespace tamblo {

// The failure box's text and title: the same whatever went wrong, so no detail of the cause shows.
inline constexpr char kFailText[] = "Invalid program parm, see documentation";
inline constexpr char kFailTitle[] = "Tamblo Input Error";

// Shows "Invalid program parm, see documentation" in a stop box, then ends the program with status 2.
[[noreturn]] void FailExit();

}  // namespace tamblo
