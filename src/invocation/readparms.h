// Reading the command tail: a row of bracket groups, prompt first, program second, then up to three options.
#pragma once

#include "invocation/parmset.h"
#include "types/text.h"

namespace tamblo {

// Returns the settings the tail names, or ends the program through FailExit when it names no prompt or program.
parmset ReadParms(const Text& tail);

}  // namespace tamblo
