// Keeping the answer box to one clean line, for text put in whole and for changes made by other ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/oneline.h"

namespace tamblo::win32 {
namespace {

const std::wstring kSmile = L"\xD83D\xDE00";  // U+1F600, two UTF-16 units

TEST(OneLine, CutsAtTheFirstLineBreakAndDropsOtherControls) {
  struct Row {
    std::wstring text;
    std::wstring line;
  };
  const Row rows[] = {
      {L"plain text", L"plain text"},
      {L"a\nb", L"a"},
      {L"a\rb", L"a"},
      {L"a\r\nb", L"a"},
      {L"a\vb", L"a"},
      {L"a\fb", L"a"},
      {L"a\x85" L"b", L"a"},
      {L"a\x2028" L"b", L"a"},
      {L"a\x2029" L"b", L"a"},
      {L"\ta b\x1B", L"a b"},
      {L"a\x01" L"b\x7F" L"c\x9B" L"d", L"abcd"},
      {std::wstring(L"a\0b", 3), L"ab"},
      {L"a\tb\x01" L"c\nd", L"abc"},
      {L" \xE9\x65E5" + kSmile + L" ", L" \xE9\x65E5" + kSmile + L" "},
      {L"\n", L""},
      {L"", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(OneLine(row.text), row.line);
  }
}

TEST(FixLine, TakesOutWhatAChangePutInBeyondOneCleanLine) {
  struct Row {
    const char* name;
    std::wstring text;
    std::size_t caret;
    std::wstring left;
    std::size_t caretLeft;
  };
  const Row rows[] = {
      {"one clean line", L"abc", 2, L"abc", 2},
      {"an empty box", L"", 0, L"", 0},
      {"a tab typed", L"ab\tc", 3, L"abc", 2},
      {"U+007F from Ctrl+Backspace", L"abc\x7F", 4, L"abc", 3},
      {"controls before and after the caret", L"\x01" L"ab\x02" L"c", 3, L"abc", 2},
      // The caret follows what was put in: a line break cuts it from there to the caret, the old text stays.
      {"a line put in before old text", L"xa\nbyz", 4, L"xayz", 2},
      {"a line put in at the end", L"xa\nb", 4, L"xa", 2},
      {"a line with a control after the break", L"xa\nb\tc", 6, L"xa", 2},
      {"a control before the break", L"x\ta\nb", 5, L"xa", 2},
      // With the caret before the line break (as after WM_SETTEXT), the cut runs to the end.
      {"caret at the start", L"ab\ncd", 0, L"ab", 0},
      {"caret just before the break", L"ab\ncd", 2, L"ab", 2},
      {"a second break after the caret", L"a\nbc\nd", 3, L"ac", 1},
      {"caret past the end", L"ab\tc", 99, L"abc", 3},
      {"surrogate pairs stay whole", kSmile + L"\t" + kSmile, 5, kSmile + kSmile, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const LineFix fix = FixLine(row.text, row.caret);
    std::wstring left = row.text;
    for (std::size_t k = fix.cuts.size(); k-- > 0;) {
      const Cut& cut = fix.cuts[k];
      ASSERT_LT(cut.start, cut.end);
      ASSERT_LE(cut.end, left.size());
      if (k > 0) {
        ASSERT_LT(fix.cuts[k - 1].end, cut.start);
      }
      left.erase(cut.start, cut.end - cut.start);
    }
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(fix.caret, row.caretLeft);
  }
}

}  // namespace
}  // namespace tamblo::win32
