// Line-break opportunities of the scripts written without spaces, after UAX #14's classes for ideographs (ID),
// closing and non-starting punctuation (CL, NS, CJ) and opening punctuation (OP).
#include "platform/linux/text/breaks.h"

#include <algorithm>
#include <iterator>

namespace tamblo::text {

namespace {

bool InRange(char32_t ch, char32_t first, char32_t last) { return ch >= first && ch <= last; }

bool IsThai(char32_t ch) { return InRange(ch, 0x0E00, 0x0E7F); }

// Characters a line may end before and after: ideographs, kana, and the full-width forms of letters and digits.
bool IsIdeographic(char32_t ch) {
  return InRange(ch, 0x2E80, 0x2FFF) || InRange(ch, 0x3040, 0x30FF) || InRange(ch, 0x3100, 0x31BF) ||
         InRange(ch, 0x31F0, 0x31FF) || InRange(ch, 0x3400, 0x4DBF) || InRange(ch, 0x4E00, 0x9FFF) ||
         InRange(ch, 0xF900, 0xFAFF) || InRange(ch, 0xFF10, 0xFF19) || InRange(ch, 0xFF21, 0xFF3A) ||
         InRange(ch, 0xFF41, 0xFF5A) || InRange(ch, 0x20000, 0x3FFFD);
}

// No line starts with these: closing brackets and quotes, ideographic stops and commas, the prolonged sound mark,
// iteration marks and small kana.
bool MayNotStartLine(char32_t ch) {
  static constexpr std::u32string_view kClosing =
      U"、。，．：；！？）」』】〉》〕〗〙〛〞｝］｠｡｣､ー々〻ゝゞヽヾ・゛゜ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
      U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      U")]}!?,.:;";
  return kClosing.find(ch) != std::u32string_view::npos;
}

// No line ends with these: opening brackets and quotes.
bool MayNotEndLine(char32_t ch) {
  static constexpr std::u32string_view kOpening = U"（「『【〈《〔〖〘〚〝｛［｟｢([{";
  return kOpening.find(ch) != std::u32string_view::npos;
}

}  // namespace

std::vector<bool> BreaksWithoutSpaces(std::u32string_view paragraph) {
  const bool ideographs = std::any_of(paragraph.begin(), paragraph.end(), IsIdeographic);
  const bool thai = std::any_of(paragraph.begin(), paragraph.end(), IsThai);
  if (!ideographs && !thai) return {};
  std::vector<bool> breaks(paragraph.size(), false);
  for (std::size_t at = 1; ideographs && at < paragraph.size(); ++at) {
    const char32_t before = paragraph[at - 1];
    const char32_t after = paragraph[at];
    if (before == U' ' || after == U' ') continue;
    if ((IsIdeographic(before) || IsIdeographic(after)) && !MayNotStartLine(after) && !MayNotEndLine(before)) {
      breaks[at] = true;
    }
  }
  if (thai) {
    for (std::size_t at : ThaiWordStarts(paragraph)) {
      if (at > 0 && at < paragraph.size() && paragraph[at - 1] != U' ' && paragraph[at] != U' ' &&
          !MayNotStartLine(paragraph[at]) && !MayNotEndLine(paragraph[at - 1])) {
        breaks[at] = true;
      }
    }
  }
  return breaks;
}

}  // namespace tamblo::text
