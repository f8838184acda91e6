// Grapheme boundaries for the caret, by the rules of UAX #29 that matter in a prompt: marks, joiners, variation
// selectors, emoji modifiers and tags, regional-indicator pairs, CR LF (Thai SARA AM, a letter, starts one, as in
// Pango); and mirrored characters through FriBidi.
#include "platform/linux/text/cursor.h"

#include <fribidi.h>
#include <hb.h>

namespace tamblo::text {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsMark(char32_t ch) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), static_cast<hb_codepoint_t>(ch))) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

bool IsRegionalIndicator(char32_t ch) { return ch >= 0x1F1E6 && ch <= 0x1F1FF; }

// Characters that never start a grapheme of their own (Extend and SpacingMark in UAX #29).
bool Extends(char32_t ch) {
  return IsMark(ch) || ch == kZeroWidthJoiner || (ch >= 0xFE00 && ch <= 0xFE0F) || (ch >= 0xE0100 && ch <= 0xE01EF) ||
         (ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0020 && ch <= 0xE007F);
}

// Pictographs that a zero-width joiner binds to the emoji before it.
bool IsPictograph(char32_t ch) { return (ch >= 0x2600 && ch <= 0x27BF) || (ch >= 0x1F000 && ch <= 0x1FAFF); }

}  // namespace

bool IsCursorStop(std::u32string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  const char32_t ch = text[offset];
  const char32_t before = text[offset - 1];
  if (before == U'\r' && ch == U'\n') return false;
  if (Extends(ch)) return false;
  if (before == kZeroWidthJoiner && IsPictograph(ch)) return false;
  if (IsRegionalIndicator(ch) && IsRegionalIndicator(before)) {
    // Flags pair up from the start of the run of indicators.
    std::size_t count = 0;
    for (std::size_t i = offset; i > 0 && IsRegionalIndicator(text[i - 1]); --i) ++count;
    return count % 2 == 0;
  }
  return true;
}

char32_t MirrorOf(char32_t ch) {
  FriBidiChar mirrored = 0;
  if (fribidi_get_mirror_char(static_cast<FriBidiChar>(ch), &mirrored) != 0) return static_cast<char32_t>(mirrored);
  return ch;
}

}  // namespace tamblo::text
