// Any bytes as the number text of an L option, checked against a reference built on the C library: the
// text's numeric prefix read by strtold and rounded half to even by nearbyintl. The reference is used only
// where long double is exact enough to tell a half from its neighbours (at most 18 significant digits).
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "invocation/numread.h"

namespace {

using tamblo::Text;

constexpr std::size_t kExactDigits = 18;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The number the text begins with, or empty when the reference cannot tell exactly.
std::optional<std::optional<std::int16_t>> Reference(const Text& text) {
  // Spaces are skipped wherever they stand; anything that is not ASCII cannot continue a number.
  std::string s;
  for (const char32_t ch : text) {
    if (ch == U' ') continue;
    s += ch > 0 && ch < 0x80 ? static_cast<char>(ch) : '?';
  }

  // sign? digits* ('.' digits+)? with at least one digit, then (E|e sign? digits*)?
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::string mantissa;
  while (i < s.size() && IsDigit(s[i])) mantissa += s[i++];
  if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) mantissa += s[i++];
  }
  if (mantissa.empty()) return std::optional<std::int16_t>{0};
  const std::size_t mantissaEnd = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
  }

  const auto first = mantissa.find_first_not_of('0');
  if (first != std::string::npos && mantissa.find_last_not_of('0') - first + 1 > kExactDigits) return std::nullopt;

  const std::string number = s.substr(0, i);
  char* end = nullptr;
  errno = 0;
  const long double value = std::strtold(number.c_str(), &end);
  FUZZ_CHECK(static_cast<std::size_t>(end - number.c_str()) >= mantissaEnd);
  if (std::isinf(value)) return std::optional<std::int16_t>{};
  const long double whole = std::nearbyintl(value);
  if (whole < -32768.0L || whole > 32767.0L) return std::optional<std::int16_t>{};
  return std::optional<std::int16_t>{static_cast<std::int16_t>(whole)};
}

std::string Show(const std::optional<std::int16_t>& n) { return n ? std::to_string(*n) : "failure"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::fesetround(FE_TONEAREST);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Text text = tamblo::FromUtf8(bytes);
  const auto read = tamblo::ReadNumber(text);
  const auto expected = Reference(text);
  if (expected && read != *expected) {
    std::fprintf(stderr, "ReadNumber gave %s, the reference %s\n", Show(read).c_str(), Show(*expected).c_str());
    FUZZ_CHECK(read == *expected);
  }
  return 0;
}
