// Splitting a program text into words as a POSIX shell would, without expanding anything.
#include "start/splitwords.h"

namespace tamblo {

namespace {

bool IsBlank(char32_t ch) { return ch == U' ' || ch == U'\t'; }

// Inside double quotes a backslash only escapes the characters a POSIX shell lets it escape there; an escaped
// line break stays in the word, where a shell would join the two lines.
bool EscapableInDoubleQuotes(char32_t ch) {
  return ch == U'\\' || ch == U'"' || ch == U'$' || ch == U'`' || ch == U'\n';
}

}  // namespace

std::optional<std::vector<Text>> SplitWords(const Text& text) {
  std::vector<Text> words;
  Text word;
  bool inWord = false;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t ch = text[i];
    if (IsBlank(ch)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (ch == U'\\') {
      if (++i == n) return std::nullopt;
      word.push_back(text[i]);
    } else if (ch == U'\'') {
      const std::size_t close = text.find(U'\'', i + 1);
      if (close == Text::npos) return std::nullopt;
      word.append(text, i + 1, close - i - 1);
      i = close;
    } else if (ch == U'"') {
      for (++i;; ++i) {
        if (i == n) return std::nullopt;
        if (text[i] == U'"') break;
        if (text[i] == U'\\' && i + 1 < n && EscapableInDoubleQuotes(text[i + 1])) ++i;
        word.push_back(text[i]);
      }
    } else {
      word.push_back(ch);
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace tamblo
