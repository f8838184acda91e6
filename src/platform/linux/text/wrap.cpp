// Greedy wrapping, a paragraph at a time: a candidate line is shaped whole to be measured, since a line's width is
// not the sum of its words' (joining, kerning, fallback fonts). A line is shaped only as far as it can show: a word
// far wider than the box (a prompt of a hundred thousand characters without a blank) costs no more than what shows.
#include "platform/linux/text/wrap.h"

#include <optional>

#include "platform/linux/text/breaks.h"

namespace tamblo::text {

namespace {

// How many characters the first piece of a stretch is measured with; each further piece doubles it.
constexpr std::size_t kFirstPiece = 64;

// How much of a stretch can show in a box: its end, or the end of the first of its ever longer beginnings that is
// already wider than the box, the box's edge cutting everything after; and whether that much is wider.
// Read in the lambdas below, where cppcheck does not look.
struct Fit {
  std::size_t end;  // cppcheck-suppress unusedStructMember
  bool wider;       // cppcheck-suppress unusedStructMember
};

void WrapParagraph(std::u32string_view text, std::size_t start, double width, Shaper& shaper, std::size_t maxLines,
                   std::vector<WrappedLine>& lines) {
  const Paragraph bidi(text);
  const auto fit = [&](std::size_t begin, std::size_t end) {
    for (std::size_t piece = kFirstPiece;; piece *= 2) {
      const std::size_t stop = end - begin > piece ? begin + piece : end;
      const bool wider = LineLayout::Make(text, bidi, begin, stop, shaper).Width() > width;
      if (wider || stop == end) return Fit{stop, wider};
    }
  };
  const auto add = [&](std::size_t begin, std::size_t end) {
    LineLayout layout = LineLayout::Make(text, bidi, begin, fit(begin, end).end, shaper);
    const double x = bidi.BaseDirection() == Direction::RightToLeft ? width - layout.Width() : 0;
    lines.push_back({start + begin, start + end, start, x, std::move(layout)});
  };
  // A candidate break: the line would end at lineEnd and the next begin at next, one space later at a space.
  // Read through std::optional below, where cppcheck does not look.
  struct Break {
    std::size_t lineEnd;  // cppcheck-suppress unusedStructMember
    std::size_t next;     // cppcheck-suppress unusedStructMember
  };
  const std::vector<bool> unspaced = BreaksWithoutSpaces(text);
  std::size_t begin = 0;
  std::optional<Break> last;
  for (std::size_t at = 0; at <= text.size() && lines.size() < maxLines;) {
    const bool end = at == text.size();
    std::optional<Break> here;
    if (end || text[at] == U' ') {
      here = Break{at, at + 1};
    } else if (!unspaced.empty() && unspaced[at] && at > begin) {
      here = Break{at, at};
    }
    if (here) {
      // A word ends here: when the line with it is too wide, it goes to the next line.
      if (last && fit(begin, here->lineEnd).wider) {
        add(begin, last->lineEnd);
        begin = last->next;
        last.reset();
        continue;
      }
      if (end) {
        add(begin, at);
        break;
      }
      last = here;
    }
    ++at;
  }
}

}  // namespace

bool EndsParagraph(char32_t ch) {
  return ch == U'\n' || ch == U'\v' || ch == U'\f' || ch == U'\r' || ch == 0x85 || ch == 0x2028 || ch == 0x2029;
}

std::vector<WrappedLine> Wrap(std::u32string_view text, double width, Shaper& shaper, std::size_t maxLines) {
  std::vector<WrappedLine> lines;
  std::size_t start = 0;
  while (lines.size() < maxLines) {
    std::size_t stop = start;
    while (stop < text.size() && !EndsParagraph(text[stop])) ++stop;
    WrapParagraph(text.substr(start, stop - start), start, width, shaper, maxLines, lines);
    if (stop == text.size()) break;
    start = stop + 1;
  }
  return lines;
}

}  // namespace tamblo::text
