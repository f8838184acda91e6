// The answer box holds one line without control characters, as typed text does, whatever puts text in: a text
// put in whole is cut at its first line break and loses its other control characters, as on the other front
// ends; what gets in by another way is taken out again as soon as the box has taken it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::win32 {

// What the box takes of a text put in whole (a paste, another program's WM_SETTEXT or EM_REPLACESEL): the
// text up to its first line break, without its other control characters. Sized once, so the caller wipes
// the one buffer that holds it.
std::wstring OneLine(std::wstring_view text);

// UTF-16 offsets [start, end) of units to remove.
struct Cut {
  std::size_t start;
  std::size_t end;
};

// What to remove from a box's text after a change has put line breaks or control characters in, and where
// the caret goes. The text held neither before, and a change leaves the caret after what it put in, so a
// first line break before the caret cuts up to the caret (the rest of what was put in), and one at or after
// it cuts to the end; every other control character goes on its own.
struct LineFix {
  std::vector<Cut> cuts;  // in ascending order, apart and not adjacent; empty when the text is one clean line
  std::size_t caret;      // the caret's offset once the cuts are made
};

// The fix for text with the caret at the given UTF-16 offset.
LineFix FixLine(std::wstring_view text, std::size_t caret);

}  // namespace tamblo::win32
