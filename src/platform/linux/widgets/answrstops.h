// The answer box's shown line as the text layer lays it out, handed to the box's toolkit-free moves as plain data.
#pragma once

#include <string_view>

#include "platform/linux/text/layout.h"
#include "platform/linux/widgets/answrkeys.h"

namespace tamblo::widgets {

// The caret stops of `line`, laid out from the whole of `text`, from its left edge to its right, with the grapheme
// between each two.
ScreenStops StopsOf(const text::LineLayout& line, std::u32string_view text);

}  // namespace tamblo::widgets
