// One line of text laid out: its glyphs in visual order with their x positions, the caret's place at each logical
// offset, hit-testing and visual caret movement, after Pango's layout lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/linux/text/bidi.h"
#include "platform/linux/text/shaper.h"

namespace tamblo::text {

// A glyph placed on the line: x is the pen's position from the line's left edge.
struct Glyph {
  std::uint32_t id;
  std::size_t cluster;  // offset of the cluster's first character in the paragraph
  double x;
  double advance;
  double xOffset;
  double yOffset;
  const fcft_glyph* image;
};

// The line [begin, end) of a paragraph, shaped and ordered. Offsets are into the paragraph; glyph images stay
// valid as long as the shaper that made them.
class LineLayout {
 public:
  static LineLayout Make(std::u32string_view paragraph, const Paragraph& bidi, std::size_t begin, std::size_t end,
                         Shaper& shaper);

  // A whole text as one line: its own paragraph.
  static LineLayout Make(std::u32string_view text, Shaper& shaper);

  [[nodiscard]] const std::vector<Glyph>& Glyphs() const { return glyphs_; }
  [[nodiscard]] const std::vector<Run>& Runs() const { return runs_; }
  [[nodiscard]] double Width() const { return width_; }
  [[nodiscard]] Direction BaseDirection() const { return direction_; }
  [[nodiscard]] std::size_t Begin() const { return begin_; }
  [[nodiscard]] std::size_t End() const { return end_; }

  // The strong caret's x at a logical offset in [Begin(), End()], as pango_layout_get_cursor_pos puts it: after
  // the character before it when that one runs in the paragraph's direction, else before the character after it.
  [[nodiscard]] double CaretX(std::size_t offset) const;

  // The weak caret, the other of the two places at a direction boundary (the same place elsewhere).
  [[nodiscard]] double WeakCaretX(std::size_t offset) const;

  // The caret stop nearest to x: the near edge of the grapheme under x, whichever way it runs.
  [[nodiscard]] std::size_t HitTest(double x) const;

  // The offset one caret stop to the right (direction 1) or left (-1) on screen, crossing direction boundaries as
  // pango_layout_move_cursor_visually does with the strong caret; at the line's visual end the offset stays.
  [[nodiscard]] std::size_t MoveVisually(std::size_t offset, int direction) const;

  // The edges of character `offset` on screen: leading is where it starts in its own reading direction.
  [[nodiscard]] double LeadingX(std::size_t offset) const { return leading_[offset - begin_]; }
  [[nodiscard]] double TrailingX(std::size_t offset) const { return trailing_[offset - begin_]; }

 private:
  void PlaceCharacters(const Run& run, std::size_t firstGlyph, double runLeft);
  void MapCaretSlots();
  [[nodiscard]] bool RightToLeftAt(std::size_t offset) const { return rightToLeft_[offset - begin_]; }

  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Direction direction_ = Direction::LeftToRight;
  double width_ = 0;
  std::vector<Glyph> glyphs_;
  std::vector<Run> runs_;
  std::vector<double> leading_;
  std::vector<double> trailing_;
  std::vector<bool> rightToLeft_;
  std::vector<bool> stop_;              // stop_[i]: a caret may stand at begin_ + i (i in 0..n)
  std::vector<std::size_t> visToLog_;   // caret slot, left to right, to the offset (from begin_) it stands for
  std::vector<std::size_t> logToVis_;
};

}  // namespace tamblo::text
