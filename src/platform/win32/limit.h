// The answer box's limit in characters: the edit control counts UTF-16 units, where a character beyond
// U+FFFF takes two, so typing and pasting are measured here instead.
#pragma once

#include <cstddef>
#include <string_view>

namespace tamblo::win32 {

// The number of characters: a surrogate pair counts once, and so does an unpaired surrogate.
std::size_t CountChars(std::wstring_view text);

// How many characters may still be put in place of the selection [selStart, selEnd) (UTF-16 offsets)
// before the text holds maxChars characters.
std::size_t Room(std::wstring_view text, std::size_t selStart, std::size_t selEnd, std::size_t maxChars);

// The length in UTF-16 units of the longest start of insert that holds at most room characters
// without splitting a surrogate pair.
std::size_t FitChars(std::wstring_view insert, std::size_t room);

}  // namespace tamblo::win32
