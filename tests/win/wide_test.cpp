#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide.h"

namespace tamblo::win32 {
namespace {

TEST(Wide, RoundTripsEveryScalarValueRange) {
  const Text texts[] = {U"", U"calc.exe blue", U"Ünïcödé ñandú", U"日本語", U"\U0001F600 smile \U0010FFFF", U"\uFFFD\uE000"};
  for (const Text& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(ToWide(text)));
    EXPECT_EQ(FromWide(ToWide(text)), text);
  }
}

TEST(Wide, EncodesCharactersBeyondTheBmpAsSurrogatePairs) {
  EXPECT_EQ(ToWide(U"a\U0001F600b"), std::wstring(L"a\xD83D\xDE00" L"b"));
  EXPECT_EQ(FromWide(std::wstring(L"a\xD83D\xDE00" L"b")), U"a\U0001F600b");
}

TEST(Wide, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Row {
    std::wstring wide;
    Text text;
  };
  const Row rows[] = {
      {L"a\xD83D", U"a\uFFFD"},
      {L"\xDE00" L"b", U"\uFFFDb"},
      {L"\xDE00\xD83D", U"\uFFFD\uFFFD"},
      {L"\xD83D\xD83D\xDE00", U"\uFFFD\U0001F600"},
      {L"\xD83D" L"x\xDE00", U"\uFFFDx\uFFFD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(FromWide(row.wide), row.text);
  }
}

TEST(Wide, CodePointsThatAreNotScalarValuesBecomeReplacementCharacters) {
  EXPECT_EQ(ToWide(Text{U'a', 0xD800, U'b', 0x110000}), std::wstring(L"a\xFFFD" L"b\xFFFD"));
}

TEST(Wide, WipeEmptiesTheString) {
  std::wstring secret = L"a longer secret answer than fits inline";
  Wipe(secret);
  EXPECT_TRUE(secret.empty());
}

}  // namespace
}  // namespace tamblo::win32
