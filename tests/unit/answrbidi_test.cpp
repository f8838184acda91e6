// The Wayland answer box's caret in mixed-direction text, laid out by the text layer on named Noto fonts: arrow
// keys that move on screen, Home and End that go to the text's ends, Shift extending, and clicks. Every expected
// offset is worked out by hand from the text's visual order and Pango's rules: the strong caret of offset o stands
// after character o - 1 when that one runs in the paragraph's direction, else before character o, and
// pango_layout_move_cursor_visually steps to the next of those places on screen. Word moves take today's word rule
// (past what is no word character, then past a word) with "before" and "after" read as left and right on screen.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/linux/text/hbshaper.h"
#include "platform/linux/text/layout.h"
#include "platform/linux/widgets/answrbox.h"
#include "platform/linux/widgets/answrstops.h"
#include "textref.h"

namespace tamblo::widgets {
namespace {

text::HbShaper& Shaper() {
  static text::HbShaper shaper({text::ref::FontFile("NotoSans-Regular"), text::ref::FontFile("NotoSansHebrew-Regular"),
                                text::ref::FontFile("NotoSansArabic-Regular"),
                                text::ref::FontFile("NotoSansDevanagari-Regular")},
                               text::ref::kPixelSize);
  return shaper;
}

// "abc אבג" reads left to right and shows as "abc גבא". Places left to right: 0 a 1 b 2 c 3 ␠ 4 ג 6 ב 5 א 7 (4 after
// the space, for the space runs in the paragraph's direction; 6 and 5 before ב and א, as the Hebrew before them does
// not; 7, the end, at the line's right end).
const Text kHebrewAfterLatin = U"abc אבג";
// "שלום 123 abc" reads right to left: the digits and "abc" are embedded left-to-right runs, the spaces between them
// take the paragraph's direction, so it shows as "abc 123 םולש". Places left to right:
// 12 a 10 b 11 c 9 ␠ 8 1 6 2 7 3 5 ␠ 4 ם 3 ו 2 ל 1 ש 0.
const Text kHebrewDigitsLatin = U"שלום 123 abc";
// "ما اسمك" reads right to left throughout: places 7 6 5 4 3 2 1 0 from the left.
const Text kArabic = U"ما اسمك";
// "किताब" is three graphemes, कि ता ब: the vowel signs take no caret place of their own.
const Text kDevanagari = U"किताब";

struct StopsCase {
  const char* name;
  Text text;
  std::vector<std::size_t> stops;
  std::vector<std::size_t> cells;
};

TEST(AnswrBidi, StopsFollowTheScreen) {
  const std::vector<StopsCase> cases = {
      {"Hebrew after Latin", kHebrewAfterLatin, {0, 1, 2, 3, 4, 6, 5, 7}, {0, 1, 2, 3, 6, 5, 4}},
      {"Hebrew, digits and Latin", kHebrewDigitsLatin, {12, 10, 11, 9, 8, 6, 7, 5, 4, 3, 2, 1, 0},
       {9, 10, 11, 8, 5, 6, 7, 4, 3, 2, 1, 0}},
      {"Arabic", kArabic, {7, 6, 5, 4, 3, 2, 1, 0}, {6, 5, 4, 3, 2, 1, 0}},
      {"Devanagari", kDevanagari, {0, 2, 4, 5}, {0, 2, 4}},
  };
  for (const StopsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenStops screen = StopsOf(text::LineLayout::Make(c.text, Shaper()), c.text);
    EXPECT_EQ(screen.stops, c.stops);
    EXPECT_EQ(screen.cells, c.cells);
  }
}

struct MoveCase {
  const char* name;
  std::size_t anchor, caret;
  std::uint32_t sym;
  KeyMods mods;
  std::size_t anchorAfter, caretAfter;
};

// Each row starts with the anchor and caret given, presses the key and expects them where given.
void CheckMoves(const Text& text, const std::vector<MoveCase>& cases) {
  const ScreenStops screen = StopsOf(text::LineLayout::Make(text, Shaper()), text);
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    box.SetMasked(false);
    box.SetText(text);
    box.MoveTo(c.anchor, false);
    box.MoveTo(c.caret, true);
    const KeyEdit edit = MapKey(c.sym, c.mods, 0);
    Text copied = box.Apply(edit, &screen);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(box.Anchor(), c.anchorAfter);
    EXPECT_EQ(box.Caret(), c.caretAfter);
    EXPECT_EQ(box.RealText(), text);
  }
}

constexpr KeyMods kNone{};
constexpr KeyMods kShift{.shift = true};
constexpr KeyMods kCtrl{.ctrl = true};
constexpr KeyMods kCtrlShift{.shift = true, .ctrl = true};

TEST(AnswrBidi, ArrowsMoveOnScreenInHebrewAfterLatin) {
  namespace k = keysym;
  CheckMoves(kHebrewAfterLatin, {
      {"Left from the end goes before א, at its left", 7, 7, k::kLeft, kNone, 5, 5},
      {"Left again goes between ג and ב", 5, 5, k::kLeft, kNone, 6, 6},
      {"Left from there goes after the space", 6, 6, k::kLeft, kNone, 4, 4},
      {"Left from after the space", 4, 4, k::kLeft, kNone, 3, 3},
      {"Right from after the space crosses ג", 4, 4, k::kRight, kNone, 6, 6},
      {"Right from before א reaches the end", 5, 5, k::kRight, kNone, 7, 7},
      {"Right at the right end stays", 7, 7, k::kRight, kNone, 7, 7},
      {"Left at the left end stays", 0, 0, k::kLeft, kNone, 0, 0},
      {"KP_Left moves as Left", 7, 7, k::kKpLeft, kNone, 5, 5},
      {"Shift+Left keeps the anchor", 7, 7, k::kLeft, kShift, 7, 5},
      {"Shift+Right from inside the Hebrew", 4, 6, k::kRight, kShift, 4, 5},
      {"Left without Shift drops a selection", 2, 6, k::kLeft, kNone, 4, 4},
      {"Ctrl+Left from the end goes to the Hebrew word's left edge", 7, 7, k::kLeft, kCtrl, 4, 4},
      {"Ctrl+Left from inside the Hebrew word", 6, 6, k::kLeft, kCtrl, 4, 4},
      {"Ctrl+Left from after the space skips it and abc", 4, 4, k::kLeft, kCtrl, 0, 0},
      {"Ctrl+Right from the start stops after abc", 0, 0, k::kRight, kCtrl, 3, 3},
      {"Ctrl+Right from after abc crosses the space and the Hebrew", 3, 3, k::kRight, kCtrl, 7, 7},
      {"Ctrl+Shift+Right from between ב and א", 1, 5, k::kRight, kCtrlShift, 1, 7},
      {"Ctrl+Shift+Left from the end", 0, 7, k::kLeft, kCtrlShift, 0, 4},
      {"Home goes to the text's start", 6, 6, k::kHome, kNone, 0, 0},
      {"End goes to the text's end", 5, 5, k::kEnd, kNone, 7, 7},
      {"Shift+Home keeps the anchor", 5, 5, k::kHome, kShift, 5, 0},
      {"Shift+End keeps the anchor", 5, 5, k::kEnd, kShift, 5, 7},
  });
}

TEST(AnswrBidi, ArrowsMoveOnScreenInHebrewDigitsAndLatin) {
  namespace k = keysym;
  CheckMoves(kHebrewDigitsLatin, {
      {"Left from the start, the right end, crosses ש", 0, 0, k::kLeft, kNone, 1, 1},
      {"Left from before the space crosses it", 4, 4, k::kLeft, kNone, 5, 5},
      {"Left from after the digits crosses 3", 5, 5, k::kLeft, kNone, 7, 7},
      {"Left from before 3 crosses 2", 7, 7, k::kLeft, kNone, 6, 6},
      {"Left from before 2 crosses 1", 6, 6, k::kLeft, kNone, 8, 8},
      {"Left from before 1 crosses the space", 8, 8, k::kLeft, kNone, 9, 9},
      {"Left from after the space crosses c", 9, 9, k::kLeft, kNone, 11, 11},
      {"Left from before b crosses a to the end", 10, 10, k::kLeft, kNone, 12, 12},
      {"Left at the left end stays", 12, 12, k::kLeft, kNone, 12, 12},
      {"Right from the end, the left end, crosses a", 12, 12, k::kRight, kNone, 10, 10},
      {"Right from before 1 crosses it", 8, 8, k::kRight, kNone, 6, 6},
      {"Right from after the digits crosses the space", 5, 5, k::kRight, kNone, 4, 4},
      {"Right at the right end stays", 0, 0, k::kRight, kNone, 0, 0},
      {"Shift+Right twice from the end: c selected", 12, 10, k::kRight, kShift, 12, 11},
      {"Shift+Left from the start", 0, 0, k::kLeft, kShift, 0, 1},
      {"Ctrl+Left from the start crosses שלום", 0, 0, k::kLeft, kCtrl, 4, 4},
      {"Ctrl+Left from before the space crosses it and 123", 4, 4, k::kLeft, kCtrl, 8, 8},
      {"Ctrl+Left from inside 123", 7, 7, k::kLeft, kCtrl, 8, 8},
      {"Ctrl+Left from before 1 crosses the space and abc", 8, 8, k::kLeft, kCtrl, 12, 12},
      {"Ctrl+Right from the end crosses abc", 12, 12, k::kRight, kCtrl, 9, 9},
      {"Ctrl+Right from after the space crosses it and 123", 9, 9, k::kRight, kCtrl, 5, 5},
      {"Ctrl+Right from inside 123", 7, 7, k::kRight, kCtrl, 5, 5},
      {"Ctrl+Right from after the digits crosses the space and שלום", 5, 5, k::kRight, kCtrl, 0, 0},
      {"Ctrl+Shift+Left keeps the anchor", 0, 0, k::kLeft, kCtrlShift, 0, 4},
      {"Ctrl+Shift+Right keeps the anchor", 2, 12, k::kRight, kCtrlShift, 2, 9},
      {"Home goes to the text's start, at the right", 9, 9, k::kHome, kNone, 0, 0},
      {"End goes to the text's end, at the left", 3, 3, k::kEnd, kNone, 12, 12},
      {"Shift+End keeps the anchor", 3, 3, k::kEnd, kShift, 3, 12},
  });
}

TEST(AnswrBidi, ArrowsMoveOnScreenInArabicAndDevanagari) {
  namespace k = keysym;
  CheckMoves(kArabic, {
      {"Left goes on in the text", 0, 0, k::kLeft, kNone, 1, 1},
      {"Right goes back in the text", 3, 3, k::kRight, kNone, 2, 2},
      {"Ctrl+Left from the start crosses ما", 0, 0, k::kLeft, kCtrl, 2, 2},
      {"Ctrl+Left from after ما crosses the space and اسمك", 2, 2, k::kLeft, kCtrl, 7, 7},
      {"Ctrl+Right from the end crosses اسمك", 7, 7, k::kRight, kCtrl, 3, 3},
      {"Shift+Left keeps the anchor", 2, 2, k::kLeft, kShift, 2, 3},
  });
  CheckMoves(kDevanagari, {
      {"Right steps over कि", 0, 0, k::kRight, kNone, 2, 2},
      {"Right steps over ता", 2, 2, k::kRight, kNone, 4, 4},
      {"Left steps back over ब", 5, 5, k::kLeft, kNone, 4, 4},
      {"Left steps back over ता", 4, 4, k::kLeft, kNone, 2, 2},
      {"Ctrl+Left crosses the word", 5, 5, k::kLeft, kCtrl, 0, 0},
  });
}

// Each character's advance as hb-shape gives it for the run it stands in, by cluster (one glyph each here).
std::vector<double> Advances(const char* font, const std::u32string& run) {
  std::vector<double> advances(run.size(), 0);
  for (const text::ref::HbGlyph& glyph : text::ref::HbShape(text::ref::FontFile(font), run)) {
    advances[glyph.cluster] += glyph.advance / 64.0;
  }
  return advances;
}

double Sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

struct ClickCase {
  const char* name;
  double x;             // the click
  double to;            // where the pointer is let go, or Shift+clicked
  std::size_t anchor, caret;
  Text selected;
};

// A click puts the anchor and caret at the caret place nearest to it, the near edge of the grapheme under it; a drag
// or Shift+click moves the caret alone, so the selection is the logical range between the two, however it lies on
// screen.
void CheckClicks(const Text& text, const std::vector<ClickCase>& cases) {
  const text::LineLayout line = text::LineLayout::Make(text, Shaper());
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswrBox box;
    box.SetMasked(false);
    box.SetText(text);
    box.MoveTo(line.HitTest(c.x), false);
    box.MoveTo(line.HitTest(c.to), true);
    EXPECT_EQ(box.Anchor(), c.anchor);
    EXPECT_EQ(box.Caret(), c.caret);
    EXPECT_EQ(box.Selected(), c.selected);
  }
}

TEST(AnswrBidi, ClicksHitGraphemesAndSelectLogicalRanges) {
  // "abc אבג" on screen: abc, the space, then ג ב א; the runs are shaped apart, as the layout shapes them.
  const std::vector<double> latin = Advances("NotoSans-Regular", U"abc ");
  const std::vector<double> hebrew = Advances("NotoSansHebrew-Regular", U"אבג");
  const double l = Sum(latin);
  const double w = l + Sum(hebrew);
  const double b = latin[0] + latin[1] * 0.75;  // the right half of b
  CheckClicks(kHebrewAfterLatin, {
      {"a click in the right half of b", b, b, 2, 2, U""},
      {"a click in the right half of א", w - hebrew[0] * 0.25, w - hebrew[0] * 0.25, 4, 4, U""},
      {"a click in the left half of ג", l + hebrew[2] * 0.25, l + hebrew[2] * 0.25, 7, 7, U""},
      {"a drag from b to the left half of ב: c, the space, א and ב, at both ends of the line", b,
       w - hebrew[0] - hebrew[1] * 0.75, 2, 6, U"c אב"},
      {"a drag from the left half of ג to the right half of א: the Hebrew", l + hebrew[2] * 0.25,
       w - hebrew[0] * 0.25, 7, 4, U"אבג"},
  });
  // "שלום 123 abc" on screen: abc, a space, 123, a space, then ם ו ל ש.
  const std::vector<double> abc = Advances("NotoSans-Regular", U"abc");
  const std::vector<double> space = Advances("NotoSans-Regular", U" ");
  const std::vector<double> digits = Advances("NotoSans-Regular", U"123");
  const std::vector<double> shalom = Advances("NotoSansHebrew-Regular", U"שלום");
  const double d = Sum(abc) + space[0];  // the digits' left edge
  const double h = d + Sum(digits) + space[0];  // the Hebrew's left edge
  const double right = h + Sum(shalom);
  CheckClicks(kHebrewDigitsLatin, {
      {"left half of a", abc[0] * 0.25, abc[0] * 0.25, 9, 9, U""},
      {"right half of a", abc[0] * 0.75, abc[0] * 0.75, 10, 10, U""},
      {"right half of the space after abc", Sum(abc) + space[0] * 0.75, Sum(abc) + space[0] * 0.75, 8, 8, U""},
      {"left half of 2", d + digits[0] + digits[1] * 0.25, d + digits[0] + digits[1] * 0.25, 6, 6, U""},
      {"right half of ש", right - shalom[0] * 0.25, right - shalom[0] * 0.25, 0, 0, U""},
      {"left half of ש", right - shalom[0] * 0.75, right - shalom[0] * 0.75, 1, 1, U""},
      {"a drag from the right half of ש to the left half of 1", right - shalom[0] * 0.25, d + digits[0] * 0.25, 0,
       5, U"שלום "},
      {"a drag from the left half of 2 to the right half of b", d + digits[0] + digits[1] * 0.25,
       abc[0] + abc[1] * 0.75, 6, 11, U"23 ab"},
      {"a drag from the right half of c to the left half of ם", Sum(abc) - abc[2] * 0.25, h + shalom[3] * 0.25, 12,
       4, U" 123 abc"},
  });
}

}  // namespace
}  // namespace tamblo::widgets
