// UTF-16 as the W APIs and the edit control hand it over, where a character beyond U+FFFF takes two units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamblo::win32 {

// The first and the second half of a surrogate pair; a window message's wParam is compared as it comes.
constexpr bool IsHigh(std::uint64_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLow(std::uint64_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when a whole surrogate pair starts at i.
constexpr bool IsPairAt(std::wstring_view text, std::size_t i) {
  return i + 1 < text.size() && IsHigh(static_cast<std::uint64_t>(text[i])) &&
         IsLow(static_cast<std::uint64_t>(text[i + 1]));
}

}  // namespace tamblo::win32
