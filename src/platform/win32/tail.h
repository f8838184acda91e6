// The command tail on Windows: the process command line without the program's own name.
#pragma once

#include <string_view>

namespace tamblo::win32 {

// Removes the program's name as the C runtime does for WinMain (a leading double quote runs to the next
// one, otherwise the name runs to the first blank), then the blanks after it; characters up to U+0020 are blanks.
std::wstring_view SkipProgramName(std::wstring_view commandLine);

}  // namespace tamblo::win32
