// Wrapping on shaped widths against Pango's wrapped layout of the same text and width: where lines start, what
// they hold, and each line's own reading order; right-to-left paragraphs flush right, as Pango aligns them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/text/hbshaper.h"
#include "platform/linux/text/wrap.h"
#include "textref.h"

namespace tamblo::text {
namespace {

HbShaper& Fallbacks() {
  static HbShaper shaper({ref::FontFile("NotoSans-Regular"), ref::FontFile("NotoSansHebrew-Regular"),
                          ref::FontFile("NotoSansArabic-Regular")},
                         ref::kPixelSize);
  return shaper;
}

struct WrapCase {
  const char* name;
  std::u32string text;
  int width;
};

TEST(TextWrap, LinesAndTheirOrderMatchPango) {
  const std::vector<WrapCase> cases = {
      {"Hebrew words", U"אבג דהו זחט יכל מנס עפצ", 80},
      {"Arabic question repeated", U"ما اسمك؟ ما اسمك؟ ما اسمك؟", 90},
      {"Latin and digits in Hebrew", U"שלום world 123 עולם טוב מאוד", 100},
      {"Hebrew in Latin", U"hello אבג דהו world again", 90},
      {"Latin only", U"What is your name, please?", 90},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ref::PangoLayout pango = ref::Pango("Noto Sans 16px", c.width, c.text);
    ASSERT_GT(pango.lines.size(), 1u) << "pango-view gave no wrapped layout";
    const std::vector<WrappedLine> lines = Wrap(c.text, c.width, Fallbacks());
    ASSERT_EQ(lines.size(), pango.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const WrappedLine& line = lines[i];
      const ref::PangoLine& expected = pango.lines[i];
      EXPECT_EQ(line.begin, expected.begin);
      // Pango keeps the space a line breaks at on the line; here it shows nowhere.
      std::size_t end = expected.end;
      while (end > expected.begin && c.text[end - 1] == U' ') --end;
      EXPECT_EQ(line.end, end);
      std::vector<std::size_t> order;
      std::copy_if(expected.order.begin(), expected.order.end(), std::back_inserter(order),
                   [&](std::size_t at) { return at < end; });
      std::vector<std::size_t> got;
      for (const Glyph& glyph : line.layout.Glyphs()) {
        if (got.empty() || got.back() != glyph.cluster) got.push_back(glyph.cluster);
      }
      EXPECT_EQ(got, order);
      const bool rtl = expected.direction == "rtl";
      EXPECT_EQ(line.layout.BaseDirection() == Direction::RightToLeft, rtl);
      EXPECT_DOUBLE_EQ(line.x, rtl ? c.width - line.layout.Width() : 0);
      EXPECT_LE(line.layout.Width(), c.width);
    }
  }
}

TEST(TextWrap, KeepsThePromptsRules) {
  struct RuleCase {
    const char* name;
    std::u32string text;
    double width;
    std::vector<std::u32string> lines;
  };
  // Widths in multiples of one Hebrew letter's advance, so a row's arithmetic holds in any font.
  const double letter = LineLayout::Make(U"א", Fallbacks()).Width();
  const std::vector<RuleCase> cases = {
      {"a line break ends a paragraph, and each takes its own direction", U"אב\nab", 100 * letter, {U"אב", U"ab"}},
      {"an empty paragraph is an empty line", U"אב\n\nאב", 100 * letter, {U"אב", U"", U"אב"}},
      {"a word wider than the box stays whole", U"אאאאאאאא בב", 3 * letter, {U"אאאאאאאא", U"בב"}},
      {"the space at a break shows nowhere", U"אא בב", 2.5 * letter, {U"אא", U"בב"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u32string> got;
    for (const WrappedLine& line : Wrap(c.text, c.width, Fallbacks())) got.push_back(c.text.substr(line.begin, line.end - line.begin));
    EXPECT_EQ(got, c.lines);
  }
  const std::vector<WrappedLine> two = Wrap(U"אב\nab", 100 * letter, Fallbacks());
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].layout.BaseDirection(), Direction::RightToLeft);
  EXPECT_EQ(two[1].layout.BaseDirection(), Direction::LeftToRight);
  EXPECT_EQ(Wrap(U"a b c d e f", 1, Fallbacks(), 2).size(), 2u);
}

// Counts the characters it is asked to shape, passing them on to the fonts.
class CountingShaper : public Shaper {
 public:
  std::vector<ShapedGlyph> Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                 bool rightToLeft) override {
    shaped += end - begin;
    return Fallbacks().Shape(text, begin, end, rightToLeft);
  }
  std::vector<ShapedGlyph> Nominal(std::u32string_view text, std::size_t begin, std::size_t end) override {
    shaped += end - begin;
    return Fallbacks().Nominal(text, begin, end);
  }
  std::size_t shaped = 0;
};

TEST(TextWrap, ShapesAWordFarWiderThanTheBoxOnlyAsFarAsItShows) {
  const double letter = LineLayout::Make(U"א", Fallbacks()).Width();
  const struct {
    const char* name;
    std::u32string text;
  } rows[] = {
      {"one word of a hundred thousand letters", std::u32string(100000, U'א')},
      {"a short word, then the long one", U"אב " + std::u32string(100000, U'x')},
      {"the long one, then a short word", std::u32string(100000, U'x') + U" אב"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CountingShaper shaper;
    const std::vector<WrappedLine> lines = Wrap(row.text, 20 * letter, shaper, 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(shaper.shaped, 2000u);
    // The line still holds the whole word, and what shows of it fills the box.
    const WrappedLine& longest = *std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.end - a.begin < b.end - b.begin;
    });
    EXPECT_EQ(longest.end - longest.begin, 100000u);
    EXPECT_GT(longest.layout.Width(), 20 * letter);
  }
}

}  // namespace
}  // namespace tamblo::text
