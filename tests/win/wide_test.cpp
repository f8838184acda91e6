// Converting Text to and from UTF-16: every scalar range, surrogates, and no copy left in freed memory.
#include <gtest/gtest.h>

#include <string>

#include "freedscan.h"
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

// The bytes of U+1F600 in UTF-16 and in UTF-32, little-endian.
constexpr char kSmileUtf16[] = "\x3D\xD8\x00\xDE";
constexpr char kSmileUtf32[] = "\x00\xF6\x01\x00";

TEST(Wide, ConversionsLeaveNoCopyOfTheAnswerInFreedMemory) {
  // Forty characters beyond U+FFFF take eighty UTF-16 units: a buffer sized by characters would be
  // outgrown, and freed with half of the answer in it.
  for (const std::string_view pattern : {std::string_view(kSmileUtf16, 4), std::string_view(kSmileUtf32, 4)}) {
    SCOPED_TRACE(pattern.data() == kSmileUtf16 ? "UTF-16" : "UTF-32");
    Text answer(40, U'\U0001F600');
    {
      const FreedScan scan(pattern);
      {
        std::wstring wide = ToWide(answer);
        Text back = FromWide(wide);
        const bool same = back == answer;
        Wipe(wide);
        tamblo::Wipe(back);
        EXPECT_TRUE(same);
      }
      tamblo::Wipe(answer);
      EXPECT_FALSE(FreedScan::Found());
    }
  }
}

TEST(Wide, WipeEmptiesTheString) {
  std::wstring secret = L"a longer secret answer than fits inline";
  Wipe(secret);
  EXPECT_TRUE(secret.empty());
}

}  // namespace
}  // namespace tamblo::win32
