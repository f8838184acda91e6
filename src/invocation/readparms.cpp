// Reading the command tail's bracket groups into the prompt, the program and the options.
#include "invocation/readparms.h"

#include "invocation/failexit.h"
#include "invocation/numread.h"

namespace tamblo {

namespace {

constexpr auto npos = Text::npos;
constexpr int kOptionPasses = 3;
constexpr std::int16_t kMinLenLow = 1;
constexpr std::int16_t kMinLenHigh = 40;

// The first occurrence of ch after position `after`, or npos; npos as `after` searches from the start.
std::size_t FindAfter(const Text& tail, char32_t ch, std::size_t after) {
  return tail.find(ch, after == npos ? 0 : after + 1);
}

// The upper-cased character at pos; a space or a position past the end gives nothing.
char32_t CharAt(const Text& tail, std::size_t pos) {
  if (pos >= tail.size() || tail[pos] == U' ') return U'\0';
  return UpperChar(tail[pos]);
}

// Reads the group opening at the first "[" after `after`, leaving `close` on its "]"; fails when either is missing.
Text ReadGroup(const Text& tail, std::size_t after, std::size_t& close) {
  const std::size_t open = FindAfter(tail, U'[', after);
  if (open == npos) FailExit();
  close = FindAfter(tail, U']', open);
  if (close == npos) FailExit();
  Text content = Trim(tail.substr(open + 1, close - open - 1));
  if (content.empty()) FailExit();
  return content;
}

}  // namespace

parmset ReadParms(const Text& tail) {
  parmset parms;
  if (tail.empty()) FailExit();

  std::size_t close = npos;
  parms.prompt = ReadGroup(tail, npos, close);
  parms.exepgm = ReadGroup(tail, close, close);

  for (int pass = 0; pass < kOptionPasses; ++pass) {
    const std::size_t open = FindAfter(tail, U'[', close);
    if (open == npos) break;
    const std::size_t end = FindAfter(tail, U']', open);
    const char32_t letter = CharAt(tail, open + 1);
    const char32_t value = CharAt(tail, open + 3);

    switch (letter) {
      case U'P':
        parms.pwchr = value != U'\0' ? Text(1, value) : Text();
        if (value != U'Y') parms.nomask = true;
        break;
      case U'L': {
        if (end == npos) FailExit();
        const Text number = open + 3 < end ? tail.substr(open + 3, end - open - 3) : Text();
        const auto read = ReadNumber(Trim(number));
        if (!read) FailExit();
        parms.minlen = *read < kMinLenLow ? kMinLenLow : *read > kMinLenHigh ? kMinLenHigh : *read;
        break;
      }
      case U'W':
        parms.maxwin = value == U'Y' ? U"Y" : U"N";
        break;
      default:
        break;
    }
    if (end == npos) break;
    close = end;
  }
  return parms;
}

}  // namespace tamblo
