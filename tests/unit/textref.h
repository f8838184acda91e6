// Independent references for the text layer's tests: HarfBuzz's hb-shape for glyphs, Pango (pango-view, through
// textref.py) for reading order, line breaks and cursor positions. Both run as separate programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tamblo::text::ref {

constexpr int kPixelSize = 16;

// A glyph as hb-shape prints it at --font-size 16 * 64: positions in 26.6 fixed-point pixels.
struct HbGlyph {
  std::uint32_t id;
  std::size_t cluster;
  int xOffset;
  int yOffset;
  int advance;

  friend bool operator==(const HbGlyph&, const HbGlyph&) = default;
  // GoogleTest's failure messages in hb-shape's own notation.
  friend void PrintTo(const HbGlyph& g, std::ostream* out) {
    *out << g.id << '=' << g.cluster << '@' << g.xOffset << ',' << g.yOffset << '+' << g.advance;
  }
};

// One of Pango's lines: its characters, direction ("ltr" or "rtl") and clusters' first characters on screen.
struct PangoLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string direction;
  std::vector<std::size_t> order;
};

struct PangoLayout {
  std::vector<PangoLine> lines;
  std::vector<std::size_t> stops;  // Pango's cursor positions
};

// The path of a Noto font file by name ("NotoSansArabic-Regular").
std::string FontFile(const std::string& name);

// hb-shape's glyphs for text in fontFile, paragraph-bounded (--bot --eot), direction and script guessed by HarfBuzz.
// features: hb-shape's --features list, empty for the font's defaults.
// pixelSize: the font's size in pixels.
std::vector<HbGlyph> HbShape(const std::string& fontFile, const std::u32string& text,
                             const std::string& features = "", int pixelSize = kPixelSize);

// pango-view's layout of text in font ("Noto Sans 16px"), wrapped at widthPx pixels, or not at all when 0.
PangoLayout Pango(const std::string& font, int widthPx, const std::u32string& text);

}  // namespace tamblo::text::ref
