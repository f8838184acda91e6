// A paragraph's reading direction, as UAX #9 rules P2-P3 find it from its first strong character.
#pragma once

#include <string_view>

namespace tamblo {

enum class TextDirection { LeftToRight, RightToLeft };

// The direction of the first character of bidi class L, R or AL in text; left to right when there is none.
// Isolates are not skipped over, as a prompt rarely holds one.
TextDirection FirstStrongDirection(std::u32string_view text);

}  // namespace tamblo
