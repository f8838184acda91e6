// The stops come from the layout's own visual moves, so they are Pango's; the graphemes between them from the
// level runs in screen order, a right-to-left run's graphemes last to first.
#include "platform/linux/widgets/answrstops.h"

#include <vector>

#include "platform/linux/text/cursor.h"

namespace tamblo::widgets {

ScreenStops StopsOf(const text::LineLayout& line, std::u32string_view text) {
  ScreenStops screen;
  // The leftmost caret place stands for the text's start in a left-to-right line and for its end otherwise.
  std::size_t offset = line.BaseDirection() == text::Direction::LeftToRight ? line.Begin() : line.End();
  screen.stops.push_back(offset);
  for (std::size_t steps = line.Begin(); steps < line.End(); ++steps) {
    const std::size_t next = line.MoveVisually(offset, 1);
    if (next == offset) break;
    screen.stops.push_back(next);
    offset = next;
  }
  for (const text::Run& run : line.Runs()) {
    std::vector<std::size_t> starts;
    for (std::size_t i = run.begin; i < run.end; ++i) {
      if (i == run.begin || text::IsCursorStop(text, i)) starts.push_back(i);
    }
    if (run.RightToLeft()) screen.cells.insert(screen.cells.end(), starts.rbegin(), starts.rend());
    else screen.cells.insert(screen.cells.end(), starts.begin(), starts.end());
  }
  return screen;
}

}  // namespace tamblo::widgets
