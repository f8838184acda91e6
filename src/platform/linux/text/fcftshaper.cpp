// fcft's text runs for one direction at a time. fcft shapes each stretch of one font and script on its own, in
// the direction HarfBuzz guesses from the script, and lists the stretches in logical order; so mirroring is done
// here and the glyphs are put in visual order by their clusters.
#include "platform/linux/text/fcftshaper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/linux/text/cursor.h"
#include "platform/linux/text/fcftapi.h"

namespace tamblo::text {

FcftShaper::FcftShaper(fcft_font* font) : font_(font) {}

FcftShaper::~FcftShaper() {
  for (fcft_text_run* run : runs_) fcft_text_run_destroy(run);
}

std::vector<ShapedGlyph> FcftShaper::Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                           bool rightToLeft) {
  std::vector<ShapedGlyph> glyphs;
  if (font_ == nullptr || begin >= end) return glyphs;
  if ((fcft_capabilities() & FCFT_CAPABILITY_TEXT_RUN_SHAPING) == 0) {
    glyphs = Nominal(text, begin, end);
    if (rightToLeft) std::reverse(glyphs.begin(), glyphs.end());
    return glyphs;
  }
  // Neutrals such as brackets land in stretches fcft shapes left to right, where HarfBuzz would not mirror them.
  std::vector<std::uint32_t> codes;
  codes.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    codes.push_back(static_cast<std::uint32_t>(rightToLeft ? MirrorOf(text[i]) : text[i]));
  }
  fcft_text_run* run = fcft_rasterize_text_run_utf32(font_, codes.size(), codes.data(), FCFT_SUBPIXEL_NONE);
  // The text may be the answer, whose copies do not outlive their use.
  explicit_bzero(codes.data(), codes.size() * sizeof(std::uint32_t));
  if (run == nullptr) return glyphs;
  runs_.push_back(run);
  glyphs.reserve(run->count);
  for (std::size_t i = 0; i < run->count; ++i) {
    const fcft_glyph* glyph = run->glyphs[i];
    glyphs.push_back({0, begin + static_cast<std::size_t>(run->cluster[i]), static_cast<double>(glyph->advance.x), 0,
                      0, glyph});
  }
  // Within a stretch HarfBuzz's order is already visual; stretches and clusters follow the run's direction.
  std::stable_sort(glyphs.begin(), glyphs.end(), [rightToLeft](const ShapedGlyph& a, const ShapedGlyph& b) {
    return rightToLeft ? a.cluster > b.cluster : a.cluster < b.cluster;
  });
  return glyphs;
}

std::vector<ShapedGlyph> FcftShaper::Nominal(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::vector<ShapedGlyph> glyphs;
  if (font_ == nullptr) return glyphs;
  glyphs.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const fcft_glyph* glyph = fcft_rasterize_char_utf32(font_, static_cast<std::uint32_t>(text[i]), FCFT_SUBPIXEL_NONE);
    if (glyph == nullptr) continue;
    glyphs.push_back({0, i, static_cast<double>(glyph->advance.x), 0, 0, glyph});
  }
  return glyphs;
}

}  // namespace tamblo::text
