// Starting the named program with the answer and ending Tamblo.
#pragma once

#include "invocation/parmset.h"
#include "types/text.h"

namespace tamblo {

// Starts exepgm with the answer appended and ends Tamblo with status 0; a start that fails goes to FailExit.
// The answer and every copy made of it are wiped before Tamblo ends, whichever way it ends.
[[noreturn]] void StartPgm(const parmset& parms, Text& answer);

}  // namespace tamblo
