// Breaking the prompt into lines at the label's width, as FLTK wraps a label.
#include "platform/linux/widgets/wrap.h"

namespace tamblo::widgets {

std::vector<Line> WrapLines(const Text& text, double width,
                            const std::function<double(std::size_t begin, std::size_t end)>& measure,
                            std::size_t maxLines) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  std::size_t lastSpace = Text::npos;  // the last space in the current line that a break could take
  std::size_t at = 0;
  while (at <= text.size() && lines.size() < maxLines) {
    const bool end = at == text.size();
    const bool breakHere = !end && IsLineBreak(text[at]);
    if (end || breakHere || text[at] == U' ') {
      // A word ends here: when the line with it is too wide, it goes to the next line.
      if (lastSpace != Text::npos && measure(begin, at) > width) {
        lines.push_back({begin, lastSpace});
        begin = lastSpace + 1;
        lastSpace = Text::npos;
        continue;
      }
      if (end || breakHere) {
        lines.push_back({begin, at});
        if (end) break;
        begin = at + 1;
        lastSpace = Text::npos;
      } else {
        lastSpace = at;
      }
    }
    ++at;
  }
  return lines;
}

}  // namespace tamblo::widgets
