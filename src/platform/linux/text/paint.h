// Drawing a laid-out line's fcft glyphs with pixman.
#pragma once

#include <pixman.h>

#include <cstddef>

#include "platform/linux/text/layout.h"

namespace tamblo::text {

// Composites the line's glyphs onto image with their left edge at x and the baseline at y: coverage glyphs
// through ink (a solid fill), colour glyphs (emoji) as they are. Glyphs without an image are skipped.
void PaintLine(pixman_image_t* image, pixman_image_t* ink, const LineLayout& line, int x, int y);

// As PaintLine, with the coverage glyphs whose cluster lies in [from, to) through selectedInk instead: a selection.
void PaintLine(pixman_image_t* image, pixman_image_t* ink, const LineLayout& line, int x, int y, std::size_t from,
               std::size_t to, pixman_image_t* selectedInk);

}  // namespace tamblo::text
