// Any bytes as a program text: splitting never crashes, plain text splits at blanks, a word list quoted any
// of three ways splits back to itself, and the words of a split survive being quoted again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.h"
#include "start/splitwords.h"

namespace {

using tamblo::Text;
using Words = std::vector<Text>;

bool IsBlank(char32_t ch) { return ch == U' ' || ch == U'\t'; }

// The runs of non-blank characters, the reference for text without quotes or backslashes.
Words BlankTokens(const Text& text) {
  Words tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

Text SingleQuoted(const Text& word) {
  Text out = U"'";
  for (const char32_t ch : word) {
    if (ch == U'\'') {
      out += U"'\\''";
    } else {
      out += ch;
    }
  }
  return out + U"'";
}

Text DoubleQuoted(const Text& word) {
  Text out = U"\"";
  for (const char32_t ch : word) {
    if (ch == U'\\' || ch == U'"' || ch == U'$' || ch == U'`') out += U'\\';
    out += ch;
  }
  return out + U"\"";
}

Text Backslashed(const Text& word) {
  if (word.empty()) return U"''";
  Text out;
  for (const char32_t ch : word) {
    out += U'\\';
    out += ch;
  }
  return out;
}

template <typename Quote>
Text Joined(const Words& words, Quote quote) {
  Text out;
  for (const Text& word : words) {
    if (!out.empty()) out += U' ';
    out += quote(word);
  }
  return out;
}

void CheckRoundTrips(const Words& words) {
  FUZZ_CHECK(tamblo::SplitWords(Joined(words, SingleQuoted)) == words);
  FUZZ_CHECK(tamblo::SplitWords(Joined(words, DoubleQuoted)) == words);
  FUZZ_CHECK(tamblo::SplitWords(Joined(words, Backslashed)) == words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Text text = tamblo::FromUtf8(bytes);

  // The input as a program text.
  const auto split = tamblo::SplitWords(text);
  const Words tokens = BlankTokens(text);
  if (split) {
    // Quotes can join blank-separated runs into one word but never split a run, and add no characters.
    FUZZ_CHECK(split->size() <= tokens.size());
    std::size_t chars = 0;
    for (const Text& word : *split) chars += word.size();
    FUZZ_CHECK(chars <= text.size());
    CheckRoundTrips(*split);
  }
  if (text.find_first_of(U"'\"\\") == Text::npos) FUZZ_CHECK(split && *split == tokens);

  // The same text with its quotes and backslashes taken out splits exactly at blanks.
  Text plain;
  for (const char32_t ch : text) {
    if (ch != U'\'' && ch != U'"' && ch != U'\\') plain += ch;
  }
  FUZZ_CHECK(tamblo::SplitWords(plain) == BlankTokens(plain));

  // The input as a word list, one word per NUL-separated piece, with blanks and quotes of its own.
  Words words(1);
  for (const char32_t ch : text) {
    if (ch == U'\0') {
      words.emplace_back();
    } else {
      words.back() += ch;
    }
  }
  CheckRoundTrips(words);
  return 0;
}
