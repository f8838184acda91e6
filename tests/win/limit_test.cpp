#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tamblo::win32
