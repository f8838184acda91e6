// Shaping through fcft's text runs, which pick a fallback font per grapheme and rasterise what HarfBuzz chose: the
// glyphs the widgets draw.
#pragma once

#include <vector>

#include "platform/linux/text/shaper.h"

struct fcft_font;
struct fcft_text_run;

namespace tamblo::text {

class FcftShaper final : public Shaper {
 public:
  // font: an fcft font that outlives the shaper; the glyphs given out live until the shaper is destroyed.
  explicit FcftShaper(fcft_font* font);
  ~FcftShaper() override;
  FcftShaper(const FcftShaper&) = delete;
  FcftShaper& operator=(const FcftShaper&) = delete;
  FcftShaper(FcftShaper&&) = delete;
  FcftShaper& operator=(FcftShaper&&) = delete;

  std::vector<ShapedGlyph> Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                 bool rightToLeft) override;
  std::vector<ShapedGlyph> Nominal(std::u32string_view text, std::size_t begin, std::size_t end) override;

 private:
  fcft_font* font_;
  std::vector<fcft_text_run*> runs_;
};

}  // namespace tamblo::text
