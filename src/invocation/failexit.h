// The one failure path.
#pragma once

namespace tamblo {

// Shows "Invalid program parm, see documentation" in a stop box, then ends the program with status 2.
[[noreturn]] void FailExit();

}  // namespace tamblo
