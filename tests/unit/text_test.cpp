// Text's trimming, upper case, UTF-8 round trips and wiping, with no copy left in freed memory.
#include <gtest/gtest.h>

#include <string>

#include "freedscan.h"
#include "types/text.h"

namespace tamblo {
namespace {

// Trim removes only U+0020. Tabs and no-break spaces at either end are kept, text made only of
// spaces becomes empty, and empty input stays empty.
TEST(Text, TrimRemovesOnlySpaces) {
  EXPECT_EQ(Trim(U"  a b  "), U"a b");
  EXPECT_EQ(Trim(U"\ta\t"), U"\ta\t");
  EXPECT_EQ(Trim(U"   "), U"");
  EXPECT_EQ(Trim(U""), U"");
  EXPECT_EQ(Trim(U"\u00A0x\u00A0"), U"\u00A0x\u00A0");
}

// UpperChar maps one code point to one code point. Digits, symbols, CJK and letters already in
// upper case come back unchanged. So does ß, which has no single upper-case code point.
TEST(Text, UpperCasesLettersOfCommonScripts) {
  const std::pair<char32_t, char32_t> rows[] = {
      {U'y', U'Y'}, {U'Y', U'Y'}, {U'p', U'P'}, {U'1', U'1'}, {U'=', U'='}, {U'é', U'É'}, {U'ÿ', U'Ÿ'},
      {U'÷', U'÷'}, {U'ł', U'Ł'}, {U'ž', U'Ž'}, {U'ā', U'Ā'}, {U'α', U'Α'}, {U'я', U'Я'}, {U'ё', U'Ё'},
      {U'日', U'日'}, {U'ß', U'ß'}};
  for (const auto& [in, out] : rows) {
    // The trace names the failing row by its character, converted to UTF-8 so that GoogleTest can
    // print it.
    SCOPED_TRACE(ToUtf8(Text(1, in)));
    EXPECT_EQ(UpperChar(in), out);
  }
}

TEST(Text, Utf8RoundTripsAndReplacesMalformedBytes) {
  const std::string good = "a é 日本語 😀";
  EXPECT_EQ(FromUtf8(good), U"a é 日本語 😀");
  EXPECT_EQ(ToUtf8(FromUtf8(good)), good);

  // Every malformed sequence below turns into U+FFFD, and the bytes around it are kept. The
  // overlong two-byte case gives one replacement for each byte, while the overlong three-byte,
  // surrogate and too-large four-byte cases each give a single replacement.
  const std::pair<std::string, Text> bad[] = {
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xC3", U"\uFFFD"},                // truncated two-byte sequence
      {"\xC3(", U"\uFFFD("},              // continuation byte missing
      {"\xC0\xAF", U"\uFFFD\uFFFD"},      // overlong
      {"\xE0\x80\xAF", U"\uFFFD"},        // overlong three-byte
      {"\xED\xA0\x80", U"\uFFFD"},        // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
      {"\x80x", U"\uFFFDx"},
  };
  for (const auto& [bytes, text] : bad) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(FromUtf8(bytes), text);
  }
  // Encoding also replaces what it cannot write: a lone surrogate and 0x110000 each become EF BF
  // BD, the three-byte UTF-8 form of U+FFFD.
  EXPECT_EQ(ToUtf8(Text{0xD800, U'a', 0x110000}), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
}

TEST(Text, WipeEmptiesAndScrubsTheBuffer) {
  Text secret = U"correct horse battery staple";
  // The pointer and length are taken before Wipe so that the test can afterwards check that every
  // original position of that storage holds zero.
  const char32_t* data = secret.data();
  const std::size_t size = secret.size();
  Wipe(secret);
  EXPECT_TRUE(secret.empty());
  for (std::size_t i = 0; i < size; ++i) EXPECT_EQ(data[i], U'\0') << i;
}

TEST(Text, Utf8ConversionLeavesNoCopyInFreedMemory) {
  // A buffer sized by characters is outgrown by text beyond ASCII, and freed with its first part in it.
  const struct {
    const char* name;
    Text text;
    std::string pattern;
  } rows[] = {
      {"two-byte characters", Text(40, U'é'), "\xC3\xA9\xC3\xA9"},
      {"three-byte characters", Text(40, U'日'), "\xE6\x97\xA5\xE6\x97\xA5"},
      {"four-byte characters", Text(40, U'😀'), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"replaced surrogates", Text(40, char32_t{0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The scan is set up before the conversion, so that a buffer freed inside ToUtf8 or FromUtf8
    // and still holding two encoded characters in a row is reported by Found.
    const FreedScan scan(row.pattern);
    std::string bytes = ToUtf8(row.text);
    // Surrogates do not survive the round trip because ToUtf8 already replaced them, so that row
    // expects forty U+FFFD characters.
    EXPECT_EQ(FromUtf8(bytes), row.text[0] == 0xD800 ? Text(40, U'\uFFFD') : row.text);
    // The live string is wiped before the check, so only leftovers in freed memory can match the
    // pattern.
    Wipe(bytes);
    EXPECT_FALSE(FreedScan::Found());
  }
}

}  // namespace
}  // namespace tamblo
