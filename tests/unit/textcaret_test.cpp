// Carets, hit-testing and visual movement in mixed-direction lines. The expected places are worked out by hand from
// Pango's rules (the strong caret after a character of the paragraph's direction, else before the next one) and
// the advances hb-shape gives for each piece of the line.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/linux/text/hbshaper.h"
#include "platform/linux/text/layout.h"
#include "textref.h"

namespace tamblo::text {
namespace {

HbShaper& LatinThenHebrew() {
  static HbShaper shaper({ref::FontFile("NotoSans-Regular"), ref::FontFile("NotoSansHebrew-Regular")}, ref::kPixelSize);
  return shaper;
}

// Each character's advance in pixels as hb-shape gives it, by cluster (one glyph per character here).
std::vector<double> Advances(const char* font, const std::u32string& text) {
  std::vector<double> advances(text.size(), 0);
  for (const ref::HbGlyph& glyph : ref::HbShape(ref::FontFile(font), text)) {
    advances[glyph.cluster] += glyph.advance / 64.0;
  }
  return advances;
}

double Sum(const std::vector<double>& v, std::size_t count) {
  return std::accumulate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
}

struct CaretRow {
  std::size_t offset;
  double strong;
  double weak;
};

struct HitRow {
  const char* name;
  double x;
  std::size_t offset;
};

void CheckCarets(const LineLayout& line, const std::vector<CaretRow>& rows) {
  for (const CaretRow& row : rows) {
    SCOPED_TRACE("offset " + std::to_string(row.offset));
    EXPECT_NEAR(line.CaretX(row.offset), row.strong, 1e-6);
    EXPECT_NEAR(line.WeakCaretX(row.offset), row.weak, 1e-6);
  }
}

void CheckHits(const LineLayout& line, const std::vector<HitRow>& rows) {
  for (const HitRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(line.HitTest(row.x), row.offset);
  }
}

// Pressing Right from the first offset in `order` visits the rest in turn and stays at the last; Left goes back.
void CheckMoves(const LineLayout& line, const std::vector<std::size_t>& order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE("from offset " + std::to_string(order[i]));
    EXPECT_EQ(line.MoveVisually(order[i], 1), order[std::min(i + 1, order.size() - 1)]);
    EXPECT_EQ(line.MoveVisually(order[i], -1), order[i == 0 ? 0 : i - 1]);
  }
}

// "abc אבג", left to right: on screen "abc גבא", the Hebrew run reversed at the right.
TEST(TextCaret, HebrewAtTheEndOfALeftToRightLine) {
  const std::u32string text = U"abc אבג";
  const LineLayout line = LineLayout::Make(text, LatinThenHebrew());
  const std::vector<double> latin = Advances("NotoSans-Regular", U"abc ");
  const std::vector<double> hebrew = Advances("NotoSansHebrew-Regular", U"אבג");
  ASSERT_EQ(latin.size(), 4u);
  const double l = Sum(latin, 4);
  const double w = l + Sum(hebrew, 3);
  EXPECT_NEAR(line.Width(), w, 1e-6);
  CheckCarets(line, {{0, 0, 0},
                     {1, latin[0], latin[0]},
                     {3, Sum(latin, 3), Sum(latin, 3)},
                     {4, l, w},  // after the space; the weak caret stands before א, at the far right
                     {5, w - hebrew[0], w - hebrew[0]},
                     {6, w - hebrew[0] - hebrew[1], w - hebrew[0] - hebrew[1]},
                     {7, w, l}});  // the end: strong at the line's end, weak after ג
  CheckHits(line, {{"left of the line", -5, 0},
                   {"left half of a", latin[0] * 0.25, 0},
                   {"right half of a", latin[0] * 0.75, 1},
                   {"right half of א", w - hebrew[0] * 0.25, 4},
                   {"left half of א", w - hebrew[0] * 0.75, 5},
                   {"left half of ג", l + hebrew[2] * 0.25, 7},
                   {"right half of ג", l + hebrew[2] * 0.75, 6},
                   {"right of the line", w + 5, 4}});
  CheckMoves(line, {0, 1, 2, 3, 4, 6, 5, 7});
}

// "אבג abc", right to left: on screen "abc גבא", the Latin run at the left.
TEST(TextCaret, LatinAtTheEndOfARightToLeftLine) {
  const std::u32string text = U"אבג abc";
  const LineLayout line = LineLayout::Make(text, LatinThenHebrew());
  ASSERT_EQ(line.BaseDirection(), Direction::RightToLeft);
  const std::vector<double> latin = Advances("NotoSans-Regular", U"abc");
  const std::vector<double> space = Advances("NotoSans-Regular", U" ");
  const std::vector<double> hebrew = Advances("NotoSansHebrew-Regular", U"אבג");
  const double a = Sum(latin, 3);
  const double w = a + space[0] + Sum(hebrew, 3);
  EXPECT_NEAR(line.Width(), w, 1e-6);
  CheckCarets(line, {{0, w, w},
                     {1, w - hebrew[0], w - hebrew[0]},
                     {3, a + space[0], a + space[0]},
                     {4, a, 0},  // after the space; the weak caret stands before a, at the far left
                     {5, latin[0], latin[0]},
                     {6, latin[0] + latin[1], latin[0] + latin[1]},
                     {7, 0, a}});  // the end: strong at the line's end (its left), weak after c
  CheckHits(line, {{"left of the line", -5, 4},
                   {"left half of a", latin[0] * 0.25, 4},
                   {"right half of a", latin[0] * 0.75, 5},
                   {"right half of the space", a + space[0] * 0.75, 3},
                   {"left half of the space", a + space[0] * 0.25, 4},
                   {"right half of א", w - hebrew[0] * 0.25, 0},
                   {"right of the line", w + 5, 0}});
  CheckMoves(line, {7, 5, 6, 4, 3, 2, 1, 0});
}

// An Arabic line reads right to left throughout: each later offset's caret stands further left.
TEST(TextCaret, ArabicCaretsRunRightToLeft) {
  const std::u32string text = U"ما اسمك؟";
  HbShaper shaper({ref::FontFile("NotoSansArabic-Regular")}, ref::kPixelSize);
  const LineLayout line = LineLayout::Make(text, shaper);
  EXPECT_NEAR(line.CaretX(0), line.Width(), 1e-6);
  EXPECT_NEAR(line.CaretX(text.size()), 0, 1e-6);
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE("offset " + std::to_string(i));
    EXPECT_GT(line.CaretX(i), line.CaretX(i + 1));
    EXPECT_EQ(line.MoveVisually(i + 1, 1), i);
    EXPECT_EQ(line.HitTest((line.CaretX(i) + line.CaretX(i + 1)) / 2 + 0.01), i);
  }
  CheckMoves(line, {8, 7, 6, 5, 4, 3, 2, 1, 0});
}

// A ligature of two graphemes (Arabic lam-alef, Latin "fi" after a combining mark) is one cluster: each character takes half its width, in
// the ligature's reading direction.
TEST(TextCaret, ALigatureSharesItsWidthBetweenItsCharacters) {
  struct LigatureCase {
    const char* name;
    const char* font;
    std::u32string text;
    bool rightToLeft;
  };
  const std::vector<LigatureCase> cases = {
      {"fi in text that takes the shaping path", "NotoSans-Regular", U"e\u0301fi", false},
      {"lam-alef", "NotoSansArabic-Regular", U"لا", true},
  };
  for (const LigatureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ref::HbGlyph> glyphs = ref::HbShape(ref::FontFile(c.font), c.text);
    ASSERT_FALSE(glyphs.empty());
    // The ligature is the last glyph, the last two characters' cluster, and starts after whatever comes first.
    const std::size_t first = c.text.size() - 2;
    ASSERT_EQ(glyphs.back().cluster, first) << "the font has no such ligature";
    const double w = glyphs.back().advance / 64.0;
    double before = 0;
    for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) before += glyphs[i].advance / 64.0;
    HbShaper shaper({ref::FontFile(c.font)}, ref::kPixelSize);
    const LineLayout line = LineLayout::Make(c.text, shaper);
    const double start = before + (c.rightToLeft ? w : 0);
    const double end = before + (c.rightToLeft ? 0 : w);
    const double middle = before + w / 2;
    CheckCarets(line, {{first, start, start}, {first + 1, middle, middle}, {first + 2, end, end}});
    CheckHits(line, {{"near the start", c.rightToLeft ? before + w * 0.9 : before + w * 0.1, first},
                     {"just before the middle", c.rightToLeft ? before + w * 0.6 : before + w * 0.4, first + 1},
                     {"near the end", c.rightToLeft ? before + w * 0.1 : before + w * 0.9, first + 2}});
  }
}

// क्या is two clusters as HarfBuzz shapes it (the half form क्, then या) and two graphemes: the caret stands at
// their edges only, never after the virama or before the vowel sign.
TEST(TextCaret, AConjunctIsStepOverAsGraphemes) {
  const std::u32string text = U"क्या";
  HbShaper shaper({ref::FontFile("NotoSansDevanagari-Regular")}, ref::kPixelSize);
  const LineLayout line = LineLayout::Make(text, shaper);
  double first = 0;
  double w = 0;
  for (const ref::HbGlyph& glyph : ref::HbShape(ref::FontFile("NotoSansDevanagari-Regular"), text)) {
    if (glyph.cluster == 0) first += glyph.advance / 64.0;
    w += glyph.advance / 64.0;
  }
  ASSERT_GT(first, 0);
  ASSERT_GT(w, first);
  CheckCarets(line, {{0, 0, 0}, {2, first, first}, {4, w, w}});
  CheckHits(line, {{"left of क्'s middle", first * 0.4, 0},
                   {"right of क्'s middle", first * 0.6, 2},
                   {"right part of या", w - 1, 4}});
  CheckMoves(line, {0, 2, 4});
}

// An emoji ZWJ sequence, a flag and a keycap are one caret step each.
TEST(TextCaret, EmojiSequencesAreOneStep) {
  const std::u32string text = U"\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1EB\U0001F1F71\uFE0F\u20E3";
  HbShaper shaper({ref::FontFile("NotoColorEmoji")}, ref::kPixelSize);
  const LineLayout line = LineLayout::Make(text, shaper);
  CheckMoves(line, {0, 5, 7, 10});
}

}  // namespace
}  // namespace tamblo::text
