// The answer box's limit in characters: counting, room left, pasting and cutting back the excess.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win32/limit.h"

namespace tamblo::win32 {
namespace {

const std::wstring kSmile = L"\xD83D\xDE00";  // U+1F600, two UTF-16 units

TEST(AnswrLimit, CountsCharactersNotUnits) {
  struct Row {
    std::wstring text;
    std::size_t chars;
  };
  const Row rows[] = {
      {L"", 0},
      {L"abc", 3},
      {kSmile, 1},
      {L"a" + kSmile + L"b" + kSmile, 4},
      {L"\xD83D", 1},             // an unpaired high surrogate
      {L"\xDE00\xD83D", 2},       // two unpaired halves in the wrong order
      {L"\xD83D" + kSmile, 2},    // an unpaired high surrogate before a pair
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(CountChars(row.text), row.chars);
  }
}

TEST(AnswrLimit, RoomLeftBesideTheSelection) {
  std::wstring smiles;
  for (int i = 0; i < 39; ++i) smiles += kSmile;  // 39 characters in 78 units
  struct Row {
    const char* name;
    std::wstring text;
    std::size_t selStart, selEnd;
    std::size_t room;
  };
  const Row rows[] = {
      {"empty", L"", 0, 0, 40},
      {"caret at the end", L"abc", 3, 3, 37},
      {"selection replaced", L"abcdef", 1, 4, 37},
      {"all selected", L"abcdef", 0, 6, 40},
      {"full", std::wstring(40, L'x'), 40, 40, 0},
      {"full, one selected", std::wstring(40, L'x'), 3, 4, 1},
      {"39 wide characters leave one", smiles, 78, 78, 1},
      {"selection past the end", L"abc", 1, 99, 39},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Room(row.text, row.selStart, row.selEnd, 40), row.room);
  }
}

TEST(AnswrLimit, FitsWithoutSplittingASurrogatePair) {
  struct Row {
    const char* name;
    std::wstring insert;
    std::size_t room;
    std::size_t units;
  };
  const Row rows[] = {
      {"fits whole", L"abc", 5, 3},
      {"cut to room", L"abcdef", 2, 2},
      {"no room", L"abc", 0, 0},
      {"pair counts once", kSmile + L"a", 2, 3},
      {"pair kept whole at the cut", L"a" + kSmile + L"b", 2, 3},
      {"cut before a pair", L"ab" + kSmile, 2, 2},
      {"empty insert", L"", 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FitChars(row.insert, row.room), row.units);
  }
}

TEST(AnswrLimit, PasteTakesTheFirstLineWithinTheClipboardBlock) {
  struct Row {
    const char* name;
    std::wstring block;
    std::size_t room;
    std::wstring pasted;
  };
  const Row rows[] = {
      {"ends at the NUL", std::wstring(L"abc\0def", 7), 40, L"abc"},
      {"a block without a NUL is read to its end only", L"abcdef", 40, L"abcdef"},
      {"first line, CR LF", L"abc\r\ndef", 40, L"abc"},
      {"first line, LF", L"abc\ndef", 40, L"abc"},
      {"first line, CR", L"abc\rdef", 40, L"abc"},
      {"first line, U+2028", L"abc\x2028" L"def", 40, L"abc"},
      {"control characters dropped", L"a\tb\x01" L"c\x7F", 40, L"abc"},
      {"room counted after controls are dropped", L"\t\tabcdef", 4, L"abcd"},
      {"cut to the room", L"abcdef", 4, L"abcd"},
      {"no room", L"abcdef", 0, L""},
      {"a pair is not split", L"a" + kSmile + L"b", 2, L"a" + kSmile},
      {"an empty block", L"", 40, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An x and no NUL right after the block stand for the memory beyond it, which a paste must not take.
    const std::wstring memory = row.block + L"xyz";
    EXPECT_EQ(PastedText(std::wstring_view(memory.data(), row.block.size()), row.room), row.pasted);
  }
}

TEST(AnswrLimit, ExcessGoesBeforeTheCaretFirstThenAtTheEnd) {
  const std::wstring digits = L"0123456789";
  std::wstring smiles;
  for (int i = 0; i < 41; ++i) smiles += kSmile;  // 41 characters in 82 units
  struct Row {
    const char* name;
    std::wstring text;
    std::size_t caret;
    Excess excess;
  };
  const Row rows[] = {
      {"within the limit", digits, 4, {4, 4, 10}},
      {"at the limit", std::wstring(40, L'x'), 40, {40, 40, 40}},
      {"pasted at the end", std::wstring(45, L'x'), 45, {40, 45, 45}},
      {"pasted in the middle", std::wstring(45, L'x'), 12, {7, 12, 45}},
      {"caret at the start, as after WM_SETTEXT", std::wstring(60, L'x'), 0, {0, 0, 40}},
      {"too few before the caret", std::wstring(45, L'x'), 3, {0, 3, 43}},
      {"caret past the end", std::wstring(42, L'x'), 99, {40, 42, 42}},
      {"pairs count once and stay whole", smiles, 82, {80, 82, 82}},
      {"pairs at the end", smiles, 0, {0, 0, 80}},
      {"caret inside a pair moves past it", smiles, 3, {2, 4, 82}},
      {"one unit U+007F past the limit", std::wstring(40, L'x') + L"\x7F", 41, {40, 41, 41}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Excess excess = FindExcess(row.text, row.caret, 40);
    EXPECT_EQ(excess.beforeCaret, row.excess.beforeCaret);
    EXPECT_EQ(excess.caret, row.excess.caret);
    EXPECT_EQ(excess.tail, row.excess.tail);
    // What is left holds the limit exactly whenever the text was past it.
    const std::wstring left = row.text.substr(0, excess.beforeCaret) +
                              row.text.substr(excess.caret, excess.tail - excess.caret);
    EXPECT_EQ(CountChars(left), std::min<std::size_t>(CountChars(row.text), 40));
  }
}

TEST(AnswrLimit, HeldTextIsOneCleanLineWithinTheLimit) {
  struct Row {
    const char* name;
    std::wstring text;
    std::size_t caret;
    std::wstring held;
  };
  const Row rows[] = {
      {"as it is", L"abc", 3, L"abc"},
      {"controls and the rest of the line go", L"xa\tb\nc", 6, L"xab"},
      {"controls go before the limit is counted", L"\t" + std::wstring(40, L'x'), 41, std::wstring(40, L'x')},
      {"then the excess before the caret", L"ab" + std::wstring(40, L'x') + L"\x01", 43, L"ab" + std::wstring(38, L'x')},
      {"an open composition, the caret after it", L"old" + std::wstring(40, L'y') + L"\n", 43, L"old" + std::wstring(37, L'y')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HeldText(row.text, row.caret, 40), row.held);
  }
}

}  // namespace
}  // namespace tamblo::win32
