// Runs the reference programs and reads their text output.
#include "textref.h"

#include <cstdio>
#include <sstream>

namespace tamblo::text::ref {

namespace {

// Runs command through the shell and returns everything it wrote to standard output. If the pipe
// cannot be opened the result is empty, and the exit status is not checked.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::string HexCodes(const std::u32string& text) {
  std::string codes;
  char hex[16];
  for (const char32_t ch : text) {
    std::snprintf(hex, sizeof hex, "%s%X", codes.empty() ? "" : ",", static_cast<unsigned>(ch));
    codes += hex;
  }
  return codes;
}

// One glyph of hb-shape's text format: gid=cluster[@dx,dy]+ax[,ay].
bool ParseGlyph(const std::string& item, HbGlyph& glyph) {
  unsigned id = 0;
  unsigned cluster = 0;
  int dx = 0;
  int dy = 0;
  int ax = 0;
  // An item may or may not carry the @dx,dy part, and both forms are parsed. A vertical advance
  // after ax is never read.
  if (item.find('@') != std::string::npos) {
    if (std::sscanf(item.c_str(), "%u=%u@%d,%d+%d", &id, &cluster, &dx, &dy, &ax) != 5) return false;
  } else if (std::sscanf(item.c_str(), "%u=%u+%d", &id, &cluster, &ax) != 3) {
    return false;
  }
  glyph = {id, cluster, dx, dy, ax};
  return true;
}

}  // namespace

// TAMBLO_TEXT_FONTS is a macro naming the directory that holds the font files.
std::string FontFile(const std::string& name) { return std::string(TAMBLO_TEXT_FONTS) + "/" + name + ".ttf"; }

std::vector<HbGlyph> HbShape(const std::string& fontFile, const std::u32string& text, const std::string& features,
                             int pixelSize) {
  // The font size is passed as pixelSize * 64, so offsets and advances come back in 64ths of a
  // pixel; the default 16 becomes 1024.
  const std::string out = Capture("hb-shape --no-glyph-names --bot --eot --features='" + features + "' --font-size=" +
                                  std::to_string(pixelSize * 64) + " --unicodes=" + HexCodes(text) + " '" +
                                  fontFile + "'");
  std::vector<HbGlyph> glyphs;
  // The glyph list lies between the first '[' and the last ']'. Output without them, or any item
  // that fails to parse, gives an empty vector, which the tests report as no glyphs.
  const std::size_t open = out.find('[');
  const std::size_t close = out.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close <= open) return glyphs;
  std::stringstream items(out.substr(open + 1, close - open - 1));
  std::string item;
  while (std::getline(items, item, '|')) {
    HbGlyph glyph{};
    if (!ParseGlyph(item, glyph)) return {};
    glyphs.push_back(glyph);
  }
  return glyphs;
}

PangoLayout Pango(const std::string& font, int widthPx, const std::u32string& text) {
  const std::string out = Capture("python3 '" + std::string(TAMBLO_TEXTREF) + "' '" + font + "' " +
                                  std::to_string(widthPx) + " " + HexCodes(text));
  PangoLayout layout;
  std::stringstream lines(out);
  std::string line;
  // Only lines starting with "line" (begin, end, direction, then the visual order) or "stops" are
  // read; any other line is skipped.
  while (std::getline(lines, line)) {
    std::stringstream words(line);
    std::string kind;
    words >> kind;
    std::size_t value = 0;
    if (kind == "line") {
      PangoLine entry;
      words >> entry.begin >> entry.end >> entry.direction;
      while (words >> value) entry.order.push_back(value);
      layout.lines.push_back(entry);
    } else if (kind == "stops") {
      while (words >> value) layout.stops.push_back(value);
    }
  }
  return layout;
}

}  // namespace tamblo::text::ref
