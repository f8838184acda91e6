// Text's conversions to and from UTF-8, its trimming, case and line rules, and wiping it from memory.
#include "types/text.h"

namespace tamblo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

std::size_t Utf8Size(char32_t cp) {
  if (!IsScalar(cp)) cp = kReplacement;
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Scrubs memory in a way the optimiser may not drop as a dead store.
void Scrub(void* data, std::size_t size) {
  auto* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace

Text Trim(const Text& text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == Text::npos) return {};
  const auto last = text.find_last_not_of(U' ');
  return text.substr(first, last - first + 1);
}

char32_t UpperChar(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - 0x20;
  if ((ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)) return ch - 0x20;  // Latin-1
  if (ch == 0xFF) return 0x178;
  if (ch >= 0x100 && ch <= 0x17F && ch != 0x130 && ch != 0x131 && ch != 0x138 && ch != 0x149 && ch != 0x17F) {
    // Latin Extended-A pairs capitals and small letters at even/odd code points, shifted at 0x139..0x148 and 0x179..0x17E.
    const bool shifted = (ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E);
    const bool small = shifted ? (ch % 2 == 0) : (ch % 2 == 1);
    return small ? ch - 1 : ch;
  }
  if (ch >= 0x3B1 && ch <= 0x3C9 && ch != 0x3C2) return ch - 0x20;  // Greek
  if (ch >= 0x430 && ch <= 0x44F) return ch - 0x20;                 // Cyrillic
  if (ch >= 0x450 && ch <= 0x45F) return ch - 0x50;
  if (ch >= 0xFF41 && ch <= 0xFF5A) return ch - 0x20;  // fullwidth Latin
  return ch;
}

bool IsLineBreak(char32_t ch) {
  return ch == U'\n' || ch == U'\r' || ch == U'\v' || ch == U'\f' || ch == 0x85 || ch == 0x2028 || ch == 0x2029;
}

bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

Text SingleLine(const Text& text) {
  Text kept;
  kept.reserve(text.size());
  for (const char32_t ch : text) {
    if (IsLineBreak(ch)) break;
    if (!IsControl(ch)) kept.push_back(ch);
  }
  return kept;
}

Text FromUtf8(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1, cp = b0 & 0x1Fu, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2, cp = b0 & 0x0Fu, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3, cp = b0 & 0x07u, least = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra) && i + j < n; ++j) {
      const auto b = static_cast<unsigned char>(bytes[i + j]);
      if ((b & 0xC0u) != 0x80u) break;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if (j != static_cast<std::size_t>(extra) + 1 || cp < least || !IsScalar(cp)) {
      // A broken sequence yields one replacement and resumes at the first byte that did not belong to it.
      out.push_back(kReplacement);
      i += j;
      continue;
    }
    out.push_back(cp);
    i += j;
  }
  return out;
}

std::string ToUtf8(const Text& text) {
  // Sized exactly first: a buffer outgrown on the way would be freed with the first part of the text in it.
  std::size_t size = 0;
  for (const char32_t cp : text) size += Utf8Size(cp);
  std::string out;
  out.reserve(size);
  for (char32_t cp : text) {
    if (!IsScalar(cp)) cp = kReplacement;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void Wipe(Text& text) {
  Scrub(text.data(), text.capacity() * sizeof(char32_t));
  text.clear();
}

void Wipe(std::string& bytes) {
  Scrub(bytes.data(), bytes.capacity());
  bytes.clear();
}

}  // namespace tamblo
