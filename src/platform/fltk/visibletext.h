// What of a long text can show in a label: the label draws only that, so no text costs more to measure and draw
// than the label's size allows, whatever its length. Plain data only, so it is tested without a display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamblo::fltk {

// The beginning of a UTF-8 text that can show when it is wrapped at spaces into a box `width` pixels wide that
// shows `lines` lines. No character is narrower than a pixel, so a line holds at most `width` of them: every word
// is cut after `width` characters (a longer one overflows its line and is clipped anyway), and the text ends
// after `lines` line breaks or `lines` times `width + 1` characters kept. Cuts fall between characters.
std::string VisibleText(std::string_view utf8, std::size_t width, std::size_t lines);

}  // namespace tamblo::fltk
