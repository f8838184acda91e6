// Breaking a text into lines on shaped widths, each line reordered on its own and placed as Pango places the lines
// of a wrapped paragraph: flush left in a left-to-right paragraph, flush right in a right-to-left one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/linux/text/layout.h"

namespace tamblo::text {

// One line: the characters [begin, end) of the text, laid out as far as they can show in the box (offsets in `layout`
// are into its paragraph, which starts at paragraphBegin), and x, where its left edge goes in the box.
struct WrappedLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t paragraphBegin = 0;
  double x = 0;
  LineLayout layout;
};

// True for the characters that end a paragraph: LF, VT, FF, CR, NEL, and the line and paragraph separators.
bool EndsParagraph(char32_t ch);

// The lines of text in a box `width` wide, with the prompt's rules: a line break ends a line; a line too wide breaks
// after its last word that fits, at a space, which then shows nowhere; a single word wider than the box stays on
// its line. Each paragraph takes its own direction. Only the first maxLines lines are made.
std::vector<WrappedLine> Wrap(std::u32string_view text, double width, Shaper& shaper,
                              std::size_t maxLines = static_cast<std::size_t>(-1));

}  // namespace tamblo::text
