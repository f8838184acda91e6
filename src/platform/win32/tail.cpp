// The command tail on Windows: the process command line without the program's own name.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/wide.h"

namespace tamblo::platform {

// Windows hands a program its command line as one text, which the C runtime's argv has already split and unquoted.
Text CommandTail(int /*argc*/, char** /*argv*/) {
  return win32::FromWide(win32::SkipProgramName(GetCommandLineW()));
}

}  // namespace tamblo::platform
