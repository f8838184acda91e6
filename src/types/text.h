// Text as Tamblo handles it: Unicode code points, so every count and index is in characters.
#pragma once

#include <string>
#include <string_view>

namespace tamblo {

using Text = std::u32string;

// Removes leading and trailing U+0020 only; tabs and other blanks stay.
Text Trim(const Text& text);

// Upper-cases one character for option comparisons; characters without a simple capital come back unchanged.
char32_t UpperChar(char32_t ch);

// True for the characters that end a line: LF, VT, FF, CR, NEL, and the line and paragraph separators.
bool IsLineBreak(char32_t ch);

// True for the control characters: U+0000 to U+001F, U+007F and U+0080 to U+009F.
bool IsControl(char32_t ch);

// A text as a single-line box takes it: cut at the first line break, other control characters dropped.
Text SingleLine(const Text& text);

// Decodes UTF-8; each malformed sequence or encoded surrogate becomes U+FFFD, so any bytes give printable text.
Text FromUtf8(std::string_view bytes);

// Encodes as UTF-8 into a buffer of the exact size; code points that cannot be encoded become U+FFFD.
std::string ToUtf8(const Text& text);

// Overwrites the characters in place before emptying, so an answer does not linger in freed memory.
void Wipe(Text& text);
void Wipe(std::string& bytes);

}  // namespace tamblo
