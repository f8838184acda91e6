// The part of fcft 3's interface Tamblo uses. fcft's own header is C99 that C++ cannot read (array parameters
// declared `[static n]`), so its types and functions are declared again here, as the library defines them.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>

extern "C" {

enum fcft_log_colorize { FCFT_LOG_COLORIZE_NEVER, FCFT_LOG_COLORIZE_ALWAYS, FCFT_LOG_COLORIZE_AUTO };

enum fcft_log_class {
  FCFT_LOG_CLASS_NONE,
  FCFT_LOG_CLASS_ERROR,
  FCFT_LOG_CLASS_WARNING,
  FCFT_LOG_CLASS_INFO,
  FCFT_LOG_CLASS_DEBUG
};

enum fcft_subpixel {
  FCFT_SUBPIXEL_DEFAULT,
  FCFT_SUBPIXEL_NONE,
  FCFT_SUBPIXEL_HORIZONTAL_RGB,
  FCFT_SUBPIXEL_HORIZONTAL_BGR,
  FCFT_SUBPIXEL_VERTICAL_RGB,
  FCFT_SUBPIXEL_VERTICAL_BGR,
};

struct fcft_font {
  const char* name;
  int height;
  int descent;
  int ascent;
  struct {
    int x;
    int y;
  } max_advance;
  struct {
    int position;
    int thickness;
  } underline;
  struct {
    int position;
    int thickness;
  } strikeout;
  bool antialias;
  enum fcft_subpixel subpixel;
};

struct fcft_glyph {
  std::uint32_t cp;
  int cols;
  const char* font_name;
  pixman_image_t* pix;
  int x;
  int y;
  int width;
  int height;
  struct {
    int x;
    int y;
  } advance;
};

// Optional features of the fcft build; text-run shaping needs HarfBuzz and utf8proc.
enum fcft_capabilities {
  FCFT_CAPABILITY_GRAPHEME_SHAPING = 0x1,
  FCFT_CAPABILITY_TEXT_RUN_SHAPING = 0x2,
  FCFT_CAPABILITY_SVG = 0x4,
};

// A shaped run: glyphs in the order HarfBuzz output them, each with the index of its cluster's first character.
struct fcft_text_run {
  const struct fcft_glyph** glyphs;
  int* cluster;
  std::size_t count;
};

enum fcft_capabilities fcft_capabilities(void);
bool fcft_init(enum fcft_log_colorize colorize, bool do_syslog, enum fcft_log_class log_level);
struct fcft_font* fcft_from_name(std::size_t count, const char* names[], const char* attributes);
const struct fcft_glyph* fcft_rasterize_char_utf32(struct fcft_font* font, std::uint32_t cp,
                                                   enum fcft_subpixel subpixel);
struct fcft_text_run* fcft_rasterize_text_run_utf32(struct fcft_font* font, std::size_t len, const std::uint32_t text[],
                                                    enum fcft_subpixel subpixel);
void fcft_text_run_destroy(struct fcft_text_run* run);

}  // extern "C"
