// One paragraph's direction and embedding levels (UAX #9, through FriBidi), and each of its lines' level runs in
// visual order. Text that needs no reordering skips FriBidi altogether.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tamblo::text {

enum class Direction { LeftToRight, RightToLeft };

// The characters [begin, end) of a paragraph at one embedding level; odd levels read right to left.
struct Run {
  std::size_t begin;
  std::size_t end;
  int level;

  [[nodiscard]] bool RightToLeft() const { return level % 2 != 0; }
  friend bool operator==(const Run&, const Run&) = default;
};

// True when every character reads left to right and takes one glyph of its own from the character map (Latin,
// Greek, Cyrillic, common punctuation, CJK), so the text needs neither reordering nor shaping.
bool IsSimple(std::u32string_view text);

// A paragraph (text without paragraph separators) resolved once, then cut into lines by offsets into it.
class Paragraph {
 public:
  explicit Paragraph(std::u32string_view text);

  // From the first strong character (rules P2-P3); left to right when there is none.
  [[nodiscard]] Direction BaseDirection() const { return direction_; }

  // True when IsSimple held for the whole paragraph: one left-to-right run, no FriBidi.
  [[nodiscard]] bool Simple() const { return simple_; }

  [[nodiscard]] std::size_t Size() const { return size_; }

  // The level runs of the line [begin, end), left to right on screen, with the line's trailing whitespace at the
  // paragraph's level (rule L1), as the line would be reordered if it stood alone.
  [[nodiscard]] std::vector<Run> LineRuns(std::size_t begin, std::size_t end) const;

 private:
  std::size_t size_;
  bool simple_;
  Direction direction_ = Direction::LeftToRight;
  std::vector<std::uint32_t> types_;  // FriBidiCharType of each character
  std::vector<std::int8_t> levels_;   // resolved embedding level of each character
};

}  // namespace tamblo::text
