// Composing the started program's command.
#pragma once

#include "types/text.h"

namespace tamblo {

// exepgm, one space, then the answer exactly as typed.
Text BuildCmd(const Text& exepgm, const Text& answer);

// The show mode for the started program: 1 (normal) when maxwin is "Y" in any case, else 2 (minimized).
int WinMode(const Text& maxwin);

}  // namespace tamblo
