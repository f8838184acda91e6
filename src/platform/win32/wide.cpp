#include "platform/win32/wide.h"

#include <windows.h>

namespace tamblo::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Text FromWide(std::wstring_view wide) {
  Text out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t unit = wide[i];
    if (IsHigh(unit) && i + 1 < wide.size() && IsLow(wide[i + 1])) {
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
  std::wstring out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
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
