// FriBidi's rules P2-P3 and W1-I2 on a paragraph, and L1-L2 on each of its lines.
#include "platform/linux/text/bidi.h"

#include <fribidi.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tamblo::text {

namespace {

bool InSimpleRange(char32_t ch) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  // Scripts written left to right with no marks to place or letters to join; combining marks (U+0300-U+036F,
  // U+0483-U+0489, U+3099-U+309A) and the bidi controls (U+200E-U+200F, U+202A-U+202E, U+2066-U+2069) stay out.
  static constexpr Range kRanges[] = {
      {0x0000, 0x02FF}, {0x0370, 0x0482}, {0x048A, 0x052F}, {0x1E00, 0x1FFF}, {0x2000, 0x200A},
      {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20C0}, {0x2100, 0x218F}, {0x2190, 0x22FF},
      {0x3040, 0x3096}, {0x30A0, 0x30FF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF01, 0xFF60},
  };
  for (const Range& range : kRanges) {
    if (ch < range.first) return false;
    if (ch <= range.last) return true;
  }
  return false;
}

}  // namespace

bool IsSimple(std::u32string_view text) {
  return std::ranges::all_of(text, InSimpleRange);
}

Paragraph::Paragraph(std::u32string_view text) : size_(text.size()), simple_(IsSimple(text)) {
  if (simple_) return;
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(chars.data(), length, types.data());
  fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
  // The text may be the answer, whose copies do not outlive their use.
  explicit_bzero(chars.data(), chars.size() * sizeof(FriBidiChar));
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0) {
    // Out of memory inside FriBidi: the text shows unreordered rather than not at all.
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
    base = FRIBIDI_PAR_LTR;
  }
  direction_ = base == FRIBIDI_PAR_RTL ? Direction::RightToLeft : Direction::LeftToRight;
  types_.assign(types.begin(), types.end());
  levels_.assign(levels.begin(), levels.end());
}

std::vector<Run> Paragraph::LineRuns(std::size_t begin, std::size_t end) const {
  if (begin >= end) return {};
  if (simple_) return {{begin, end, 0}};
  std::vector<FriBidiCharType> types(types_.begin(), types_.end());
  std::vector<FriBidiLevel> levels(levels_.begin(), levels_.end());
  std::vector<FriBidiStrIndex> map(size_);
  std::iota(map.begin(), map.end(), 0);
  const FriBidiParType base = direction_ == Direction::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_reorder_line(0, types.data(), static_cast<FriBidiStrIndex>(end - begin),
                           static_cast<FriBidiStrIndex>(begin), base, levels.data(), nullptr, map.data()) == 0) {
    return {{begin, end, direction_ == Direction::RightToLeft ? 1 : 0}};
  }
  // Visual positions that hold consecutive characters at one level, ascending or descending with the level's
  // direction, make one run.
  std::vector<Run> runs;
  for (std::size_t v = begin; v < end; ++v) {
    const auto logical = static_cast<std::size_t>(map[v]);
    const int level = static_cast<unsigned char>(levels[logical]);  // levels run 0 to 125
    if (!runs.empty() && runs.back().level == level) {
      Run& run = runs.back();
      if (run.RightToLeft() && logical + 1 == run.begin) {
        run.begin = logical;
        continue;
      }
      if (!run.RightToLeft() && logical == run.end) {
        run.end = logical + 1;
        continue;
      }
    }
    runs.push_back({logical, logical + 1, level});
  }
  return runs;
}

}  // namespace tamblo::text
