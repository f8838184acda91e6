// Itemising a run by font and script, then hb_shape on each item with the paragraph around it as context.
#include "platform/linux/text/hbshaper.h"

#include <hb.h>

#include <algorithm>

#include "platform/linux/text/cursor.h"

namespace tamblo::text {

namespace {

constexpr double kUnitsPerPixel = 64;  // 26.6 fixed point

// A stretch of a run shaped in one go: one font, one script.
struct Item {
  std::size_t begin;
  std::size_t end;
  std::size_t font;
  hb_script_t script;
};

bool IsRealScript(hb_script_t script) {
  return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// Each character's script with Common and Inherited ones (spaces, digits, punctuation, marks) taking the script
// of the text before them, or after them at the start, as HarfBuzz guesses a buffer's script.
std::vector<hb_script_t> ScriptsOf(std::u32string_view text, std::size_t begin, std::size_t end) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(end - begin, HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_COMMON;
  std::size_t firstReal = end - begin;
  for (std::size_t i = begin; i < end; ++i) {
    const hb_script_t script = hb_unicode_script(unicode, static_cast<hb_codepoint_t>(text[i]));
    if (IsRealScript(script)) {
      last = script;
      if (firstReal == end - begin) firstReal = i - begin;
    }
    scripts[i - begin] = last;
  }
  if (firstReal < scripts.size()) {
    for (std::size_t i = 0; i < firstReal; ++i) scripts[i] = scripts[firstReal];
  }
  return scripts;
}

}  // namespace

HbShaper::HbShaper(const std::vector<std::string>& files, int pixelSize) {
  for (const std::string& file : files) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(face) == 0) loaded_ = false;
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    const int scale = pixelSize * static_cast<int>(kUnitsPerPixel);
    hb_font_set_scale(font, scale, scale);
    fonts_.push_back(font);
  }
  if (fonts_.empty()) loaded_ = false;
}

HbShaper::~HbShaper() {
  for (hb_font_t* font : fonts_) hb_font_destroy(font);
}

std::size_t HbShaper::FontFor(char32_t ch) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(fonts_[i], static_cast<hb_codepoint_t>(ch), &glyph) != 0) return i;
  }
  return 0;
}

std::vector<ShapedGlyph> HbShaper::Shape(std::u32string_view text, std::size_t begin, std::size_t end,
                                         bool rightToLeft) {
  std::vector<ShapedGlyph> glyphs;
  if (fonts_.empty() || begin >= end) return glyphs;
  const std::vector<hb_script_t> scripts = ScriptsOf(text, begin, end);
  std::vector<Item> items;
  for (std::size_t i = begin; i < end; ++i) {
    // A grapheme stays in the font of its first character, so a mark is never split from its letter.
    const std::size_t font = !items.empty() && !IsCursorStop(text, i) ? items.back().font : FontFor(text[i]);
    const hb_script_t script = scripts[i - begin];
    if (!items.empty() && items.back().font == font && items.back().script == script) {
      items.back().end = i + 1;
    } else {
      items.push_back({i, i + 1, font, script});
    }
  }
  if (rightToLeft) std::reverse(items.begin(), items.end());

  const std::vector<std::uint32_t> codes(text.begin(), text.end());
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Item& item : items) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, codes.data(), static_cast<int>(codes.size()), static_cast<unsigned>(item.begin),
                        static_cast<int>(item.end - item.begin));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, item.script);
    hb_buffer_guess_segment_properties(buffer);
    // The paragraph's ends tell the shaper where no context follows, as hb-shape's --bot and --eot.
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (item.begin == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (item.end == text.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
    hb_shape(fonts_[item.font], buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      glyphs.push_back({infos[i].codepoint, infos[i].cluster, positions[i].x_advance / kUnitsPerPixel,
                        positions[i].x_offset / kUnitsPerPixel, positions[i].y_offset / kUnitsPerPixel, nullptr});
    }
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::vector<ShapedGlyph> HbShaper::Nominal(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::vector<ShapedGlyph> glyphs;
  if (fonts_.empty()) return glyphs;
  for (std::size_t i = begin; i < end; ++i) {
    hb_font_t* font = fonts_[FontFor(text[i])];
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, static_cast<hb_codepoint_t>(text[i]), &glyph);
    glyphs.push_back({glyph, i, hb_font_get_glyph_h_advance(font, glyph) / kUnitsPerPixel, 0, 0, nullptr});
  }
  return glyphs;
}

}  // namespace tamblo::text
