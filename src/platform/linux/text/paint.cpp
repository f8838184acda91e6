// Pen positions rounded to whole pixels, as fcft's glyphs are rasterised at whole-pixel origins.
#include "platform/linux/text/paint.h"

#include <cmath>

#include "platform/linux/text/fcftapi.h"

namespace tamblo::text {

void PaintLine(pixman_image_t* image, pixman_image_t* ink, const LineLayout& line, int x, int y) {
  // Glyphs past the right edge would not show: a huge line is drawn only as far as the image goes.
  const int right = pixman_image_get_width(image);
  for (const Glyph& glyph : line.Glyphs()) {
    const fcft_glyph* image32 = glyph.image;
    if (image32 == nullptr) continue;
    const int left = x + static_cast<int>(std::lround(glyph.x));
    if (left >= right) continue;
    pixman_image_t* source = pixman_image_get_format(image32->pix) == PIXMAN_a8r8g8b8 ? image32->pix : ink;
    pixman_image_t* mask = source == ink ? image32->pix : nullptr;
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, image, 0, 0, 0, 0, left + image32->x, y - image32->y,
                             image32->width, image32->height);
  }
}

}  // namespace tamblo::text
