// What the layout asks of a font: the glyphs for a run of one direction, or one glyph per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct fcft_glyph;

namespace tamblo::text {

// One glyph as a shaper gives it, in pixels; y offsets point up, as HarfBuzz's do.
struct ShapedGlyph {
  std::uint32_t id;          // glyph index in its font; 0 where the shaper does not know it (fcft)
  std::size_t cluster;       // offset into the text of the first character the glyph belongs to
  double advance;            // how far the pen moves after it
  double xOffset;            // where the glyph sits relative to the pen
  double yOffset;
  const fcft_glyph* image;   // the rasterised glyph, offsets included; null for shapers that do not rasterise
};

// Turns characters into positioned glyphs. Implementations keep whatever their glyphs point to alive as long as
// the shaper lives.
class Shaper {
 public:
  Shaper() = default;
  virtual ~Shaper() = default;
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;
  Shaper(Shaper&&) = delete;
  Shaper& operator=(Shaper&&) = delete;

  // The glyphs of text[begin, end), all at one direction, left to right on screen; the rest of text is context
  // (Arabic joining across the run's edges).
  virtual std::vector<ShapedGlyph> Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                         bool rightToLeft) = 0;

  // One glyph per character of text[begin, end) from the character map, unshaped: the cheap path for simple text.
  virtual std::vector<ShapedGlyph> Nominal(std::u32string_view text, std::size_t begin, std::size_t end) = 0;
};

}  // namespace tamblo::text
