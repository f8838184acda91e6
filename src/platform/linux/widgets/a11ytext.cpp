// Each character's box for the screen reader, from the layouts the query window draws (draw.cpp): the prompt's
// wrapped lines and the answer box's line scrolled as last drawn, so what it is told is where the glyphs are.
#include "platform/linux/text/fcftapi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/linux/text/bidi.h"
#include "platform/linux/text/fcftshaper.h"
#include "platform/linux/text/wrap.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/imedit.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

// A character's place in buffer pixels: [left, right) across, [top, top + height) down.
struct Cell {
  std::size_t offset;
  double left;
  double right;
  int top;
  int height;
};

// The edges of a character of a laid-out line, whichever way it runs, so a right-to-left one's lie where it is drawn
// and a cluster's characters each take the share the carets give them.
Cell CellOf(const text::LineLayout& line, std::size_t at, std::size_t offset, double left, int top, int height) {
  const double lead = line.LeadingX(at);
  const double trail = line.TrailingX(at);
  return {offset, left + std::min(lead, trail), left + std::max(lead, trail), top, height};
}

// The prompt's lines as PaintPrompt lays them out; lines past the prompt's box and the spaces a break swallows
// show nowhere and have no cell.
std::vector<Cell> PromptCells(double scale) {
  std::vector<Cell> cells;
  const Widgets& c = TheWidgets();
  fcft_font* font = FontOf(layout::kPromptFont, scale);
  if (font == nullptr) return cells;
  const Rect r = PlaceOf(layout::kPrompt, scale);
  text::FcftShaper shaper(font);
  const auto lines = text::Wrap(c.prompt, r.width, shaper, PromptLinesShown(font, r));
  int top = r.y;
  for (const text::WrappedLine& line : lines) {
    if (top >= r.y + r.height) break;
    for (std::size_t i = line.layout.Begin(); i < line.layout.End(); ++i) {
      if (text::EndsParagraph(c.prompt[line.paragraphBegin + i])) continue;
      cells.push_back(CellOf(line.layout, i, line.paragraphBegin + i, r.x + line.x, top, LineHeight(font)));
    }
    top += LineHeight(font);
  }
  return cells;
}

// The answer's shown characters as PaintAnswr lays them out, the input method's preedit among them at the caret;
// the preedit's own characters are not the answer's and have no cell. Masked, every character is a "*".
std::vector<Cell> AnswrCells(double scale) {
  std::vector<Cell> cells;
  const Widgets& c = TheWidgets();
  fcft_font* font = FontOf(layout::kWindowFont, scale);
  if (font == nullptr) return cells;
  Text shown = c.answr.ShownText();
  const std::size_t count = shown.size();
  Text preedit = ShownPreedit(c.preedit, c.answr.Masked());
  const std::size_t caret = c.answr.Caret();
  shown.insert(caret, preedit);
  const std::size_t extra = preedit.size();
  Wipe(preedit);
  const int left = AnswrTextArea(scale).x - c.answrScroll;
  const int top = AnswrBaseline(font, scale) - font->ascent;
  text::FcftShaper shaper(font);
  std::optional<text::LineLayout> line;
  if (!text::IsSimple(shown)) line = text::LineLayout::Make(shown, shaper);
  for (std::size_t offset = 0; offset < count; ++offset) {
    const std::size_t at = offset < caret ? offset : offset + extra;
    if (line) {
      cells.push_back(CellOf(*line, at, offset, left, top, LineHeight(font)));
    } else {
      const double x = left + Measure(font, shown.data(), at);
      cells.push_back({offset, x, x + Measure(font, shown.data() + at, 1), top, LineHeight(font)});
    }
  }
  Wipe(shown);
  return cells;
}

std::vector<Cell> CellsOf(int control, double scale) {
  if (control == kTamPrompt) return PromptCells(scale);
  if (control == kTamAnswr) return AnswrCells(scale);
  return {};
}

// Buffer pixels back to the window's logical ones, edge by edge, so neighbouring boxes still meet.
TamA11yRect LogicalOf(const Cell& cell, double scale) {
  const auto x0 = static_cast<int>(std::lround(cell.left / scale));
  const auto x1 = static_cast<int>(std::lround(cell.right / scale));
  const auto y0 = static_cast<int>(std::lround(cell.top / scale));
  const auto y1 = static_cast<int>(std::lround((cell.top + cell.height) / scale));
  return {x0, y0, x1 - x0, y1 - y0};
}

double QueryScale() { return TheDriver().scaleOf(WindowId::Query); }

}  // namespace

bool CharacterBox(int control, int offset, TamA11yRect& out) {
  if (offset < 0 || !Shown(WindowId::Query)) return false;
  const double scale = QueryScale();
  for (const Cell& cell : CellsOf(control, scale)) {
    if (cell.offset != static_cast<std::size_t>(offset)) continue;
    out = LogicalOf(cell, scale);
    return true;
  }
  return false;
}

int CharacterAt(int control, int x, int y) {
  if (!Shown(WindowId::Query)) return -1;
  const double scale = QueryScale();
  for (const Cell& cell : CellsOf(control, scale)) {
    const TamA11yRect box = LogicalOf(cell, scale);
    if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) {
      return static_cast<int>(cell.offset);
    }
  }
  return -1;
}

}  // namespace tamblo::widgets
