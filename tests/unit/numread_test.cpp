// Reading an L option's number: what it takes from the text and what falls outside sixteen bits.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "invocation/numread.h"

namespace tamblo {
namespace {

// A text and the number expected from it; in the second test a failure is shown by having no value
// at all.
struct Row {
  const char* text = "";
  std::optional<int> value;  // empty: out of the 16-bit range
};

// Spaces inside the number are skipped ("1 2 3" reads 123), and reading stops at the first
// character that cannot continue it ("12abc" reads 12). Exact halves round to even ("2.5" to 2,
// "5.5" to 6, "-3.5" to -4), while anything above a half rounds up ("4.51" to 5). An exponent with
// no digits is ignored ("1e" reads 1).
TEST(ReadNumber, ReadsTheLeadingNumber) {
  const Row rows[] = {
      {"5", 5},          {"+5", 5},          {"-3", -3},       {"007", 7},       {"1 2 3", 123},
      {"- 4", -4},       {"12abc", 12},      {"3 apples", 3},  {"7]", 7},        {"5.", 5},
      {"5.x", 5},        {".5", 0},          {"1.5", 2},       {"2.5", 2},       {"4.5", 4},
      {"5.5", 6},        {"4.51", 5},        {"4.500000001", 5}, {"-2.5", -2},   {"-3.5", -4},
      {"0.05", 0},       {"1e2", 100},       {"1E+2", 100},    {"25e-1", 2},     {"35e-1", 4},
      {"1e", 1},         {"1e+", 1},         {"2 e 1", 20},    {"1.5e1", 15},    {"1e-400", 0},
      {"0e99999999999", 0}, {"", 0},         {"abc", 0},       {"-", 0},         {".", 0},
      {"e5", 0},         {"&H10", 0},        {"32767", 32767}, {"-32768", -32768},
      {"32767.4", 32767}, {"-32768.5", -32768}, {"0.0000000000000000000000000000001", 0},
      {"000000000000000000000000000012", 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("text: ") + row.text);
    const auto got = ReadNumber(FromUtf8(row.text));
    // Every row here must give a value: a text with no number reads as 0, not as a failure.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, *row.value);
  }
}

// The range is checked after rounding: "32767.5" rounds to the even 32768 and fails, while
// "-32768.5" rounds to -32768 and passes. Exponents count too, so "4e4" fails.
TEST(ReadNumber, FailsOutsideSixteenBits) {
  const char* rows[] = {"32768", "-32769", "32767.5", "-32768.6", "70000", "1e5", "1e400", "99999999999999999999",
                        "1e99999999999999999999", "4e4"};
  for (const char* text : rows) {
    SCOPED_TRACE(std::string("text: ") + text);
    EXPECT_FALSE(ReadNumber(FromUtf8(text)).has_value());
  }
}

}  // namespace
}  // namespace tamblo
