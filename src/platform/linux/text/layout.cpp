// A line's runs shaped and placed left to right; each character's edges taken from its cluster (the characters of
// a ligature or conjunct share its width evenly); carets and movement as Pango's layout lines define them.
#include "platform/linux/text/layout.h"

#include <algorithm>
#include <limits>

#include "platform/linux/text/cursor.h"

namespace tamblo::text {

namespace {

// Lays out one line and answers caret questions about it. Make shapes each bidi run in visual
// order and advances one pen across all of them. PlaceCharacters then spreads each cluster's width
// over its characters, filling leading_ and trailing_. MapCaretSlots builds the maps between caret
// slots and offsets. CaretX, HitTest and MoveVisually only read these arrays, which are indexed
// from begin_. kUnset marks a slot or offset that has no counterpart.
constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

}  // namespace

LineLayout LineLayout::Make(std::u32string_view paragraph, const Paragraph& bidi, std::size_t begin, std::size_t end,
                            Shaper& shaper) {
  LineLayout line;
  // Clamping keeps begin <= end <= size. For an empty line, count is 0 and stop_ still holds one
  // entry.
  end = std::min(end, paragraph.size());
  begin = std::min(begin, end);
  line.begin_ = begin;
  line.end_ = end;
  line.direction_ = bidi.BaseDirection();
  const std::size_t count = end - begin;
  line.leading_.assign(count, 0);
  line.trailing_.assign(count, 0);
  line.rightToLeft_.assign(count, false);
  // Both line edges are always caret stops; only interior positions ask IsCursorStop.
  line.stop_.assign(count + 1, true);
  for (std::size_t i = 1; i < count; ++i) line.stop_[i] = IsCursorStop(paragraph, begin + i);
  line.runs_ = bidi.LineRuns(begin, end);
  double pen = 0;
  for (const Run& run : line.runs_) {
    const std::size_t first = line.glyphs_.size();
    const double runLeft = pen;
    // Simple paragraphs take one unshaped glyph per character. Others are shaped run by run so
    // that shaping sees the run's direction.
    const std::vector<ShapedGlyph> shaped = bidi.Simple() ? shaper.Nominal(paragraph, run.begin, run.end)
                                                          : shaper.Shape(paragraph, run.begin, run.end, run.RightToLeft());
    for (const ShapedGlyph& glyph : shaped) {
      line.glyphs_.push_back({glyph.id, glyph.cluster, pen, glyph.advance, glyph.xOffset, glyph.yOffset, glyph.image});
      pen += glyph.advance;
    }
    // first marks where this run's glyphs begin in glyphs_, so PlaceCharacters looks only at this
    // run. runLeft is where an empty cluster is put.
    line.PlaceCharacters(run, first, runLeft);
  }
  line.width_ = pen;
  line.MapCaretSlots();
  return line;
}

LineLayout LineLayout::Make(std::u32string_view text, Shaper& shaper) {
  const Paragraph bidi(text);
  return Make(text, bidi, 0, text.size(), shaper);
}

void LineLayout::PlaceCharacters(const Run& run, std::size_t firstGlyph, double runLeft) {
  // The run's clusters by their first characters; characters before the first glyph's cluster join it.
  std::vector<std::size_t> starts{run.begin};
  for (std::size_t g = firstGlyph; g < glyphs_.size(); ++g) {
    const std::size_t cluster = glyphs_[g].cluster;
    // run.begin is already in starts, and clusters outside the run are ignored, so each start lies
    // in [run.begin, run.end).
    if (cluster > run.begin && cluster < run.end) starts.push_back(cluster);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  // This finds the index of the last start that is <= cluster. With starts {3, 5, 8}, cluster 6
  // makes upper_bound point at 8 (index 2), which gives 1.
  const auto indexOf = [&](std::size_t cluster) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), cluster) - starts.begin()) - 1;
  };
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<double> left(starts.size(), kNone);
  std::vector<double> right(starts.size(), -kNone);
  for (std::size_t g = firstGlyph; g < glyphs_.size(); ++g) {
    const Glyph& glyph = glyphs_[g];
    if (glyph.cluster < run.begin || glyph.cluster >= run.end) continue;
    const std::size_t k = indexOf(glyph.cluster);
    left[k] = std::min(left[k], glyph.x);
    right[k] = std::max(right[k], glyph.x + glyph.advance);
  }
  const bool rtl = run.RightToLeft();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (left[k] == kNone) left[k] = right[k] = runLeft;  // characters that drew nothing take no room
    const std::size_t from = starts[k];
    const std::size_t to = k + 1 < starts.size() ? starts[k + 1] : run.end;
    // A cluster of characters 5..8, spanning x 100..130, gives share 10. Left to right, character
    // 6 then runs from 110 to 120. Right to left, it runs from 120 to 110.
    const double share = (right[k] - left[k]) / static_cast<double>(to - from);
    for (std::size_t i = from; i < to; ++i) {
      const auto j = static_cast<double>(i - from);
      const std::size_t at = i - begin_;
      leading_[at] = rtl ? right[k] - j * share : left[k] + j * share;
      trailing_[at] = rtl ? right[k] - (j + 1) * share : left[k] + (j + 1) * share;
      rightToLeft_[at] = rtl;
    }
  }
}

// Caret slots are the n + 1 places between characters in visual order. Each slot stands for the logical offset
// whose strong caret is there: inside a run the offsets follow the run's direction; at the edge between runs the
// slot goes to the run that reads in the paragraph's direction, as in Pango's vis2log map.
void LineLayout::MapCaretSlots() {
  const std::size_t count = end_ - begin_;
  const bool baseRtl = direction_ == Direction::RightToLeft;
  visToLog_.assign(count + 1, kUnset);
  // Slot 0 is the line's visual left edge: offset 0 in a left-to-right paragraph, or the logical
  // end in a right-to-left one.
  visToLog_[0] = baseRtl ? count : 0;
  bool previousRtl = baseRtl;
  std::size_t pos = 0;
  for (const Run& run : runs_) {
    const std::size_t length = run.end - run.begin;
    const std::size_t first = run.begin - begin_;
    if (!run.RightToLeft()) {
      // In a right-to-left paragraph, a boundary slot after a right-to-left run stays with that
      // earlier run. It is only taken here when the previous run read left to right.
      if (!baseRtl || !previousRtl) visToLog_[pos] = first;
      for (std::size_t i = 1; i < length; ++i) visToLog_[pos + i] = first + i;
      if (!baseRtl) visToLog_[pos + length] = first + length;
    } else {
      if (baseRtl) visToLog_[pos + length] = first;
      for (std::size_t i = 1; i < length; ++i) visToLog_[pos + length - i] = first + i;
      // Here, with a left-to-right paragraph and a left-to-right run before it, the slot already
      // belongs to that earlier run.
      if (baseRtl || previousRtl) visToLog_[pos] = first + length;
    }
    pos += length;
    previousRtl = run.RightToLeft();
  }
  // The visual right edge is the logical end in a left-to-right paragraph, or offset 0 in a
  // right-to-left one.
  visToLog_[pos] = baseRtl ? 0 : count;
  logToVis_.assign(count + 1, kUnset);
  for (std::size_t v = 0; v <= count; ++v) {
    // An offset that no slot claims stays kUnset in logToVis_. MoveVisually then leaves such an
    // offset where it is.
    if (visToLog_[v] != kUnset) logToVis_[visToLog_[v]] = v;
  }
}

double LineLayout::CaretX(std::size_t offset) const {
  offset = std::clamp(offset, begin_, end_);
  const bool baseRtl = direction_ == Direction::RightToLeft;
  // At the line's start, no character precedes the offset, so the paragraph's direction stands in
  // for its direction.
  const bool beforeRtl = offset == begin_ ? baseRtl : RightToLeftAt(offset - 1);
  if (beforeRtl == baseRtl) {
    if (offset == begin_) return baseRtl ? width_ : 0;
    return TrailingX(offset - 1);
  }
  if (offset == end_) return baseRtl ? 0 : width_;
  return LeadingX(offset);
}

double LineLayout::WeakCaretX(std::size_t offset) const {
  offset = std::clamp(offset, begin_, end_);
  const bool baseRtl = direction_ == Direction::RightToLeft;
  const bool beforeRtl = offset == begin_ ? baseRtl : RightToLeftAt(offset - 1);
  // At a direction boundary, the weak caret sits after the preceding character, which is where the
  // strong caret is not.
  if (beforeRtl != baseRtl) return TrailingX(offset - 1);
  if (offset == end_) return baseRtl ? 0 : width_;
  return LeadingX(offset);
}

std::size_t LineLayout::HitTest(double x) const {
  const std::size_t count = end_ - begin_;
  if (count == 0) return begin_;
  // Each grapheme's extent; the one under x, or the one at the line's edge when x is beyond it.
  struct Extent {
    std::size_t from;
    std::size_t to;
    double left;
    double right;
    bool rtl;
  };
  const Extent* leftmost = nullptr;
  const Extent* rightmost = nullptr;
  std::vector<Extent> extents;
  for (std::size_t from = 0; from < count;) {
    std::size_t to = from + 1;
    while (to < count && !stop_[to]) ++to;
    Extent e{from, to, std::min(leading_[from], trailing_[from]), std::max(leading_[from], trailing_[from]),
             rightToLeft_[from]};
    for (std::size_t i = from + 1; i < to; ++i) {
      e.left = std::min({e.left, leading_[i], trailing_[i]});
      e.right = std::max({e.right, leading_[i], trailing_[i]});
    }
    extents.push_back(e);
    from = to;
  }
  for (const Extent& e : extents) {
    if (x >= e.left && x < e.right) {
      const bool leftHalf = x < (e.left + e.right) / 2;
      // For a right-to-left grapheme the logical start is on the right. So the right half gives
      // from and the left half gives to.
      return begin_ + (leftHalf != e.rtl ? e.from : e.to);
    }
    // Pointers into extents stay valid because extents is not grown after the first loop.
    if (leftmost == nullptr || e.left < leftmost->left) leftmost = &e;
    if (rightmost == nullptr || e.right > rightmost->right) rightmost = &e;
  }
  // For x left of every grapheme, the caret goes to the leftmost edge of the leftmost one, in
  // logical terms. Any other miss, including x inside a gap, goes to the rightmost grapheme's
  // right edge.
  if (x < leftmost->left) return begin_ + (leftmost->rtl ? leftmost->to : leftmost->from);
  return begin_ + (rightmost->rtl ? rightmost->from : rightmost->to);
}

std::size_t LineLayout::MoveVisually(std::size_t offset, int direction) const {
  const std::size_t count = end_ - begin_;
  offset = std::clamp(offset, begin_, end_);
  std::size_t slot = logToVis_[offset - begin_];
  if (slot == kUnset || direction == 0) return offset;
  if ((direction < 0 && slot == 0) || (direction > 0 && slot == count)) return offset;
  do {
    slot = direction < 0 ? slot - 1 : slot + 1;
  } while (slot > 0 && slot < count && (visToLog_[slot] == kUnset || !stop_[visToLog_[slot]]));
  return visToLog_[slot] == kUnset ? offset : begin_ + visToLog_[slot];
}

}  // namespace tamblo::text
