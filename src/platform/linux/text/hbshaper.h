// HarfBuzz on font files named directly, at a pixel size: glyph indices and subpixel positions, for measuring
// without fontconfig and for comparing with HarfBuzz's own hb-shape.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/text/shaper.h"

struct hb_font_t;

namespace tamblo::text {

class HbShaper final : public Shaper {
 public:
  // files: tried in order for each grapheme, the first whose character map has its first character (a fallback
  // list); positions are in 26.6 fixed point at pixelSize pixels per em, as FreeType and fcft keep them.
  HbShaper(const std::vector<std::string>& files, int pixelSize);
  ~HbShaper() override;
  HbShaper(const HbShaper&) = delete;
  HbShaper& operator=(const HbShaper&) = delete;
  HbShaper(HbShaper&&) = delete;
  HbShaper& operator=(HbShaper&&) = delete;

  // False when a file could not be read as a font.
  [[nodiscard]] bool Loaded() const { return loaded_; }

  std::vector<ShapedGlyph> Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                 bool rightToLeft) override;
  std::vector<ShapedGlyph> Nominal(std::u32string_view text, std::size_t begin, std::size_t end) override;

 private:
  [[nodiscard]] std::size_t FontFor(char32_t ch) const;

  std::vector<hb_font_t*> fonts_;
  bool loaded_ = true;
};

}  // namespace tamblo::text
