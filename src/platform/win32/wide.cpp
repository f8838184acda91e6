// Converting between Text and UTF-16 without leaving copies of the answer behind.
#include "platform/win32/wide.h"

#include <windows.h>

#include "platform/win32/limit.h"
#include "platform/win32/utf16.h"

namespace tamblo::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t Scalar(char32_t cp) { return cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp; }

}  // namespace

// Both conversions count first and allocate once, so no buffer holding part of an answer is freed unwiped.

Text FromWide(std::wstring_view wide) {
  Text out;
  out.reserve(CountChars(wide));
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t unit = wide[i];
    if (IsPairAt(wide, i)) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00));
    } else if (IsHigh(unit) || IsLow(unit)) {
      out.push_back(kReplacement);
    } else {
      out.push_back(static_cast<char32_t>(unit));
    }
  }
  return out;
}

std::wstring ToWide(const Text& text) {
  std::size_t units = 0;
  for (char32_t cp : text) units += Scalar(cp) < 0x10000 ? 1u : 2u;
  std::wstring out;
  out.reserve(units);
  for (char32_t cp : text) {
    cp = Scalar(cp);
    if (cp < 0x10000) {
      out.push_back(static_cast<wchar_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

void Wipe(std::wstring& wide) {
  SecureZeroMemory(wide.data(), wide.capacity() * sizeof(wchar_t));
  wide.clear();
}

}  // namespace tamblo::win32
