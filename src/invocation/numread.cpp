// Reading the number an L option's text begins with, exactly in decimal digits, rounded half to even into 16 bits.
#include "invocation/numread.h"

#include <cstdint>
#include <string>

namespace tamblo {

namespace {

// Walks the text, passing over the spaces that may stand inside a number.
class Cursor {
 public:
  explicit Cursor(const Text& text) : text_(text) {}

  char32_t Peek() {
    while (pos_ < text_.size() && text_[pos_] == U' ') ++pos_;
    return pos_ < text_.size() ? text_[pos_] : U'\0';
  }
  void Next() { ++pos_; }
  [[nodiscard]] std::size_t Pos() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  const Text& text_;
  std::size_t pos_ = 0;
};

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// Large enough that any exponent past it makes every non-zero mantissa out of range either way.
constexpr std::int64_t kExponentCap = 100'000'000;

}  // namespace

std::optional<std::int16_t> ReadNumber(const Text& text) {
  Cursor in(text);
  bool negative = false;
  if (in.Peek() == U'+' || in.Peek() == U'-') {
    negative = in.Peek() == U'-';
    in.Next();
  }

  // The digits of the mantissa without leading zeros, and the power of ten that scales them.
  std::string digits;
  std::int64_t scale = 0;
  bool sawDigit = false;
  for (; IsDigit(in.Peek()); in.Next()) {
    sawDigit = true;
    if (!digits.empty() || in.Peek() != U'0') digits.push_back(static_cast<char>(in.Peek()));
  }
  if (in.Peek() == U'.') {
    const std::size_t point = in.Pos();
    in.Next();
    if (!IsDigit(in.Peek())) {
      in.Rewind(point);
    } else {
      for (; IsDigit(in.Peek()); in.Next()) {
        sawDigit = true;
        --scale;
        if (!digits.empty() || in.Peek() != U'0') digits.push_back(static_cast<char>(in.Peek()));
      }
    }
  }
  if (!sawDigit || digits.empty()) return std::int16_t{0};

  if (in.Peek() == U'E' || in.Peek() == U'e') {
    in.Next();
    bool expNegative = false;
    if (in.Peek() == U'+' || in.Peek() == U'-') {
      expNegative = in.Peek() == U'-';
      in.Next();
    }
    std::int64_t exponent = 0;
    for (; IsDigit(in.Peek()); in.Next()) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (in.Peek() - U'0');
    }
    scale += expNegative ? -exponent : exponent;
  }

  // The value is 0.d1d2d3... times 10 to the power of intDigits.
  const std::int64_t intDigits = static_cast<std::int64_t>(digits.size()) + scale;
  if (intDigits > 5) return std::nullopt;

  std::int32_t whole = 0;
  for (std::int64_t i = 0; i < intDigits; ++i) {
    const auto at = static_cast<std::size_t>(i);
    whole = whole * 10 + (at < digits.size() ? digits[at] - '0' : 0);
  }
  if (intDigits >= 0 && static_cast<std::size_t>(intDigits) < digits.size()) {
    const auto first = static_cast<std::size_t>(intDigits);
    const char lead = digits[first];
    const bool beyondHalf = digits.find_first_not_of('0', first + 1) != std::string::npos;
    if (lead > '5' || (lead == '5' && (beyondHalf || whole % 2 == 1))) ++whole;
  }

  const std::int32_t value = negative ? -whole : whole;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace tamblo
