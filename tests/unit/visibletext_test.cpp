// What of a label's text can show: the label measures and draws no more, whatever the text's length.
#include "platform/fltk/visibletext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo::fltk {
namespace {

struct VisibleCase {
  const char* name;
  std::string text;
  std::size_t width, lines;
  std::string shown;
};

TEST(VisibleText, KeepsWhatCanShowAndCutsBetweenCharacters) {
  const std::vector<VisibleCase> cases = {
      {"a short text is kept whole", "Your name?", 40, 3, "Your name?"},
      {"an empty text", "", 40, 3, ""},
      {"a word longer than a line is cut, the next word kept", "abcdefgh ij", 3, 3, "abc ij"},
      {"the cut word's rest is skipped up to a line break", "abcdefgh\nij", 3, 3, "abc\nij"},
      {"the text ends at the last line's break", "a\nb\nc\nd", 10, 2, "a\nb"},
      {"the text ends after lines times width+1 characters", "aaa aaa aaa aaa", 3, 2, "aaa aaa "},
      {"characters are counted, not bytes", "\u540d\u524d\u306f\u4f55\u3067\u3059", 3, 1, "\u540d\u524d\u306f"},
      {"a cut never splits a character", "\u00e9\u00e9\u00e9\u00e9 \u00e9", 2, 2, "\u00e9\u00e9 \u00e9"},
      {"a character of four bytes", "\U0001F600\U0001F600\U0001F600", 2, 1, "\U0001F600\U0001F600"},
      {"spaces count as characters", "          x", 3, 2, "        "},
  };
  for (const VisibleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisibleText(c.text, c.width, c.lines), c.shown);
  }
}

TEST(VisibleText, HugeTextsKeepOnlyAFewLinesWorth) {
  const std::string word(500'000, 'a');
  EXPECT_EQ(VisibleText(word, 250, 4), std::string(250, 'a'));
  std::string words;
  for (int i = 0; i < 100'000; ++i) words += "word ";
  EXPECT_EQ(VisibleText(words, 250, 4).size(), 4U * 251U);
  const std::string breaks(500'000, '\n');
  EXPECT_EQ(VisibleText(breaks, 250, 4), std::string(3, '\n'));
}

}  // namespace
}  // namespace tamblo::fltk
