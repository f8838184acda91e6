// Reading order, paragraph direction and caret stops against Pango's layout of the same text (pango-view with a
// private fontconfig that knows only the Noto fonts the layer is given).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/text/cursor.h"
#include "platform/linux/text/hbshaper.h"
#include "platform/linux/text/layout.h"
#include "textref.h"

namespace tamblo::text {
namespace {

// This is the Pango font description with the same family and the same 16-pixel size that
// ref::kPixelSize gives the shaper, so both layouts measure the same glyphs.
constexpr const char* kPangoFont = "Noto Sans 16px";

// One shaper is built on first use and shared by every case. It holds the Noto fonts that the
// reference fontconfig knows, so both sides pick glyphs from the same files.
HbShaper& Fallbacks() {
  static HbShaper shaper({ref::FontFile("NotoSans-Regular"), ref::FontFile("NotoSansHebrew-Regular"),
                          ref::FontFile("NotoSansArabic-Regular"), ref::FontFile("NotoSansDevanagari-Regular"),
                          ref::FontFile("NotoSansThai-Regular"), ref::FontFile("NotoColorEmoji")},
                         ref::kPixelSize);
  return shaper;
}

// The clusters' first characters, left to right on screen.
std::vector<std::size_t> VisualOrder(const LineLayout& line) {
  std::vector<std::size_t> order;
  for (const Glyph& glyph : line.Glyphs()) {
    // Consecutive glyphs of one cluster collapse into one entry, so a ligature or a base with
    // marks appears once. A cluster whose glyphs are split by another cluster would appear twice.
    if (order.empty() || order.back() != glyph.cluster) order.push_back(glyph.cluster);
  }
  return order;
}

struct OrderCase {
  const char* name;
  std::u32string text;
};

TEST(TextOrder, VisualOrderAndDirectionMatchPango) {
  const std::vector<OrderCase> cases = {
      {"Hebrew inside Latin, with digits", U"abc אבג 123 דה xyz"},
      {"Latin and digits inside Hebrew", U"אבג abc 123 דה!"},
      {"digits with a separator after Hebrew", U"שלום 12.5% world"},
      {"Hebrew number range", U"מ-10 עד 20"},
      {"brackets mirrored in Hebrew", U"שלום (abc) עולם"},
      {"Arabic question with digits", U"ما اسمك؟ 42"},
      {"Arabic inside Latin", U"Name: ما اسمك؟ ok"},
      {"neutral text only", U"123 - 456"},
      {"Latin only", U"Your name?"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 0 turns wrapping off, so Pango must return the whole text as a single line.
    const ref::PangoLayout pango = ref::Pango(kPangoFont, 0, c.text);
    ASSERT_EQ(pango.lines.size(), 1u) << "pango-view gave no layout";
    const LineLayout line = LineLayout::Make(c.text, Fallbacks());
    // Pango reports direction as the strings "rtl" and "ltr", so the layer's enum is mapped to
    // those before comparing.
    EXPECT_EQ(line.BaseDirection() == Direction::RightToLeft ? "rtl" : "ltr", pango.lines[0].direction);
    EXPECT_EQ(VisualOrder(line), pango.lines[0].order);
  }
}

TEST(TextOrder, CaretStopsMatchPangosCursorPositions) {
  const std::vector<OrderCase> cases = {
      {"combining marks", U"e\u0301\u0323 a\u0308"},
      {"Devanagari conjunct", U"क्या"},
      {"Thai stacked marks", U"ที่นี่ ปู่ น้ำ"},
      {"Arabic with a vowel mark", U"مَا"},
      {"emoji ZWJ family", U"a\U0001F468\u200D\U0001F469\u200D\U0001F467b"},
      {"two flags", U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"},
      {"skin tone", U"\U0001F44D\U0001F3FD!"},
      {"keycap", U"1\uFE0F\u20E3 2"},
      {"CR LF", U"a\r\nb"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ref::PangoLayout pango = ref::Pango(kPangoFont, 0, c.text);
    ASSERT_FALSE(pango.stops.empty()) << "pango-view gave no cursor positions";
    std::vector<std::size_t> stops;
    // Offsets run up to and including text.size(), because the end of the text is also a cursor
    // position. The list is built in ascending order, as Pango lists its stops.
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
      if (IsCursorStop(c.text, i)) stops.push_back(i);
    }
    EXPECT_EQ(stops, pango.stops);
  }
}

}  // namespace
}  // namespace tamblo::text
