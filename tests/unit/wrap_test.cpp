// The prompt's lines, broken as FLTK broke a wrapping label.
#include "platform/linux/widgets/wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tamblo::widgets {
namespace {

struct WrapCase {
  const char* name;
  const char* text;
  double width;  // in characters: every character measures 1
  std::vector<std::string> lines;
};

std::vector<std::string> Wrapped(const Text& text, double width) {
  const auto lines = WrapLines(text, width, [](std::size_t begin, std::size_t end) {
    return static_cast<double>(end - begin);
  });
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const Line& line : lines) out.push_back(ToUtf8(text.substr(line.begin, line.end - line.begin)));
  return out;
}

TEST(WrapLines, BreaksAtTheLastSpaceThatFitsAndAtLineBreaks) {
  const std::vector<WrapCase> cases = {
      {"a text that fits is one line", "Your name?", 20, {"Your name?"}},
      {"an empty text is one empty line", "", 20, {""}},
      {"a line exactly as wide as the box stays", "abc def", 7, {"abc def"}},
      {"one character over breaks at the space, which goes", "abc defg", 7, {"abc", "defg"}},
      {"several breaks", "aa bb cc dd", 5, {"aa bb", "cc dd"}},
      {"a word wider than the box stays whole on its line", "abcdefghij xy", 4, {"abcdefghij", "xy"}},
      {"a long word after a short one moves down", "ab cdefghij", 4, {"ab", "cdefghij"}},
      {"a line break ends a line", "ab\ncd", 20, {"ab", "cd"}},
      {"an empty line between breaks", "ab\n\ncd", 20, {"ab", "", "cd"}},
      {"a break resets the room", "abc\nabc def", 7, {"abc", "abc def"}},
      {"a trailing line break gives an empty last line", "ab\n", 20, {"ab", ""}},
      {"characters, not bytes", "\u00e9\u00e9 \u00e9\u00e9", 3, {"\u00e9\u00e9", "\u00e9\u00e9"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wrapped(FromUtf8(c.text), c.width), c.lines);
  }
}

TEST(WrapLines, MeasuresTheLineAsAWholeForKerningAndFallbackFonts) {
  // A measure that is not the sum of its parts: each stretch costs one more than its length.
  const Text text = FromUtf8("ab cd");
  const auto lines = WrapLines(text, 5, [](std::size_t begin, std::size_t end) {
    return static_cast<double>(end - begin) + 1;
  });
  EXPECT_EQ(lines, (std::vector<Line>{{0, 2}, {3, 5}}));
}

TEST(WrapLines, MakesNoMoreLinesThanAskedAndMeasuresNoFurther) {
  const Text text = FromUtf8("aa bb cc dd ee ff");
  std::size_t furthest = 0;
  const auto lines = WrapLines(
      text, 2,
      [&furthest](std::size_t begin, std::size_t end) {
        furthest = std::max(furthest, end);
        return static_cast<double>(end - begin);
      },
      2);
  EXPECT_EQ(lines, (std::vector<Line>{{0, 2}, {3, 5}}));
  EXPECT_LE(furthest, std::size_t{8});
}

}  // namespace
}  // namespace tamblo::widgets
