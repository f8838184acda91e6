// Pen positions rounded to whole pixels, as fcft's glyphs are rasterised at whole-pixel origins.
#include "platform/linux/text/paint.h"

#include <cmath>

#include "platform/linux/text/fcftapi.h"

namespace tamblo::text {

void PaintLine(pixman_image_t* image, pixman_image_t* ink, const LineLayout& line, int x, int y) {
  PaintLine(image, ink, line, x, y, 0, 0, ink);
}

void PaintLine(pixman_image_t* image, pixman_image_t* ink, const LineLayout& line, int x, int y, std::size_t from,
               std::size_t to, pixman_image_t* selectedInk) {
  // Glyphs past the right edge would not show: a huge line is drawn only as far as the image goes.
  const int right = pixman_image_get_width(image);
  for (const Glyph& glyph : line.Glyphs()) {
    const fcft_glyph* image32 = glyph.image;
    if (image32 == nullptr) continue;
    const int left = x + static_cast<int>(std::lround(glyph.x));
    if (left >= right) continue;
    const bool colour = pixman_image_get_format(image32->pix) == PIXMAN_a8r8g8b8;
    pixman_image_t* pen = glyph.cluster >= from && glyph.cluster < to ? selectedInk : ink;
    pixman_image_t* source = colour ? image32->pix : pen;
    pixman_image_t* mask = colour ? nullptr : image32->pix;
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, image, 0, 0, 0, 0, left + image32->x, y - image32->y,
                             image32->width, image32->height);
  }
}

}  // namespace tamblo::text
