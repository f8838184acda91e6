// The answer box's limit in characters: the edit control counts UTF-16 units, where a character beyond
// U+FFFF takes two, so typing and pasting are measured here, and whatever else changed the text is cut back.
#pragma once

#include <cstddef>
#include <string>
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

// What a paste puts in from a clipboard block of text: the text up to the first NUL within the block, which
// another program wrote and may not have ended with a NUL, as OneLine keeps it, cut to room characters.
// Sized once, so the caller wipes the one buffer that holds it.
std::wstring PastedText(std::wstring_view block, std::size_t room);

// What to remove from a text past its limit, as UTF-16 offsets that split no surrogate pair: the characters
// just before the caret first, since a change leaves the caret after what it put in, then those at the end.
struct Excess {
  std::size_t beforeCaret;  // the start of the removal that ends at the caret; caret when there is none
  std::size_t caret;        // the caret, moved past the second half of a pair it splits
  std::size_t tail;         // the start of the removal that runs to the end; the text's size when there is none
};

// The excess of text over maxChars characters with the caret at the given UTF-16 offset.
Excess FindExcess(std::wstring_view text, std::size_t caret, std::size_t maxChars);

// The text as the box's rules leave it, the caret at the given UTF-16 offset: one line without control
// characters (FixLine), then no more than maxChars characters (FindExcess). Sized once, so the caller wipes
// the one buffer that holds it.
std::wstring HeldText(std::wstring_view text, std::size_t caret, std::size_t maxChars);

}  // namespace tamblo::win32
