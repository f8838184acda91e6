// cmd.exe: Windows runs a .bat or .cmd program through it, and a program group may name it outright. cmd.exe
// reads commands of its own in special characters of the line it runs, and a batch file reads its arguments
// again wherever it expands them, so such a program gets no answer holding those characters.
#pragma once

#include <string_view>

namespace tamblo::win32 {

// True when cmd.exe would parse the command line built from this program group, judged from the group alone.
// The program is the quoted first token, or for an unquoted group each text up to a blank and the whole
// group, as CreateProcessW tries each in turn. cmd.exe parses the line when any of those is a .bat or .cmd
// file, or cmd.exe itself: "cmd" or "cmd.exe" with or without a path, or a program of the file name that
// comSpec (the value of %ComSpec%) gives. Each name is judged by the file Windows opens for it: normalised as
// GetFullPathNameW normalises it ("C:\x\run.bat\." opens run.bat), in any letter case, and with the file's
// unnamed stream named outright ("run.bat::$DATA").
bool CmdParses(std::wstring_view exepgm, std::wstring_view comSpec);

// True when the answer holds none of the characters that cmd.exe, or a batch file expanding its arguments,
// treats specially: " % ! ^ & | < > ( ) and control characters (line breaks among them).
bool SafeForCmd(std::u32string_view answer);

}  // namespace tamblo::win32
