// The path Windows opens: almost every path handed to a Windows API is first normalised as GetFullPathNameW
// normalises it, so many spellings open one file ("C:\x\run.bat\.", "C:/x/y/../run.bat", "C:\x\run.bat. ").
// Pure text work, without the current directory, so the rules are tested as tables on any system.
#pragma once

#include <string>
#include <string_view>

namespace tamblo::win32 {

// The path as Windows normalises it, the current directory left out: "/" becomes "\", runs of separators
// collapse, "." parts go and ".." parts take the part before them but never the root (the drive "C:\",
// "\\server\share", or a device path's "\\.\" and volume), a part followed by a separator that ends in a single
// period loses it ("a." but not "a.." or "..."), and a path that does not end in a separator loses its trailing
// periods and spaces. A relative path stays relative and keeps the ".." parts that climb above its start; one left empty
// is ".". A path that starts exactly with "\\?\" is not normalised and comes back as it is.
std::wstring FullPathName(std::wstring_view path);

// The name of the file that Windows opens for the path: the last part of FullPathName, or empty when the path
// names a directory (it ends in a separator, is a root alone, or climbs above a relative start). For a path
// that starts with "\\?\", the text after its last "\" or "/".
std::wstring OpenedName(std::wstring_view path);

}  // namespace tamblo::win32
