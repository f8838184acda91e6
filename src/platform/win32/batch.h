// Batch files: Windows starts a .bat or .cmd file through cmd.exe, which would read commands of its own
// from an answer holding its special characters, so such answers are refused for batch files.
#pragma once

#include <string_view>

namespace tamblo::win32 {

// True when CreateProcessW would run the command through cmd.exe: its program (the quoted first token, or
// for an unquoted command any text up to a blank or the end, as CreateProcessW tries each in turn) ends in
// .bat or .cmd in any letter case, trailing dots and spaces ignored as Windows ignores them.
bool NamesBatchFile(std::wstring_view command);

// True when the answer holds none of the characters cmd.exe treats specially anywhere on a line:
// " % ! ^ & | < > and control characters (line breaks among them).
bool SafeForCmd(std::wstring_view answer);

}  // namespace tamblo::win32
