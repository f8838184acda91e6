// How the answer box keeps its real text while FLTK edits only what it shows: each edit FLTK makes to the
// shown text is found again and applied to the real text. Plain data only, so it is tested without a display.
#pragma once

#include <cstddef>

#include "types/text.h"

namespace tamblo::fltk {

// One edit of a text: `removed` characters from position `at` (counted from 0) gave way to `inserted`.
struct Edit {
  std::size_t at = 0;
  std::size_t removed = 0;
  Text inserted;
};

// The edit that turned `before` into `after`. selStart..selEnd is the selection before the edit (equal when
// there was only a caret) and caretAfter the caret after it; FLTK leaves the caret just behind what it
// inserted, which tells where a typed "*" went among shown "*" characters.
Edit FindEdit(const Text& before, std::size_t selStart, std::size_t selEnd, const Text& after,
              std::size_t caretAfter);

// Applies the edit to `text` in place, inserting only what SingleLine keeps and no more than fits in
// maxLength characters; returns the caret position just behind the inserted characters.
std::size_t ApplyEdit(Text& text, const Edit& edit, std::size_t maxLength);

}  // namespace tamblo::fltk
