// Where a caret may stand: between user-perceived characters (grapheme clusters, close to UAX #29), never between
// a letter and its marks, inside an emoji sequence or a flag.
#pragma once

#include <cstddef>
#include <string_view>

namespace tamblo::text {

// True when a caret may stand before text[offset]; the text's two ends always qualify.
bool IsCursorStop(std::u32string_view text, std::size_t offset);

// True for characters that mirror in right-to-left text ("(" shows as ")"), giving the mirror image.
char32_t MirrorOf(char32_t ch);

}  // namespace tamblo::text
