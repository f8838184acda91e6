// Breaking the prompt into lines as FLTK did for a label that wraps, so the prompt reads as it always has.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "types/text.h"

namespace tamblo::widgets {

// One line: the characters [begin, end) of the text.
struct Line {
  std::size_t begin;
  std::size_t end;

  friend bool operator==(const Line&, const Line&) = default;
};

// The lines of `text` in a box `width` pixels wide, `measure` giving the width of a stretch of characters. A line
// break ends a line; a line too wide breaks after its last word that fits, at a space, which then shows nowhere. A
// single word wider than the box stays on its line, cut by the box's edge. Only the first maxLines lines are made,
// so a huge text costs no more than what shows of it.
std::vector<Line> WrapLines(const Text& text, double width,
                            const std::function<double(std::size_t begin, std::size_t end)>& measure,
                            std::size_t maxLines = static_cast<std::size_t>(-1));

}  // namespace tamblo::widgets
