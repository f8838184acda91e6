// The command line as the C runtime reads it for WinMain: where the program's own name ends. Pure text work,
// so the rule is tested and fuzzed on any system.
#pragma once

#include <string_view>

namespace tamblo::win32 {

// Removes the program's name as the C runtime does for WinMain's command line, then the blanks after it. The
// name runs to the first blank outside double quotes, where each double quote opens or closes a quoted part
// anywhere in the name ("C:\x\tamblo.exe"[Name] is all name); characters up to U+0020 are blanks, and the
// text ends at a NUL as a C string does.
std::wstring_view SkipProgramName(std::wstring_view commandLine);

}  // namespace tamblo::win32
