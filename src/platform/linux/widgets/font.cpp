// Text through fcft, which finds a font for each character the primary font lacks through fontconfig's fallback
// list: fontconfig's "sans", the family Tamblo's X11 window always drew with, at the design's sizes.
//
// Why a start-up thread: fontconfig reading its configuration and caches and fcft opening the first fonts took most
// of the time from exec to the first frame, and they need nothing from the compositor. So the binary starts
// fontconfig's set-up on a thread before it asks the session bus and loads the plugin (host->awaitFonts ends it),
// and the plugin's own thread waits for that and opens the first frame's fonts while the main thread connects,
// binds the globals and waits for the window's first configure. The main thread joins it before its first fcft
// call; from then on the plugin has its one thread, and the event loop runs on it alone. No fcft or fontconfig call
// is made from two threads at once: each thread waits for the one before it. What it buys is in bench/sway's
// "exec → first frame".
#include "platform/linux/text/fcftapi.h"

#include <pthread.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <tuple>

#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/driver.h"
#include "platform/quietthread.h"

namespace tamblo::widgets {

namespace {

const fcft_glyph* GlyphOf(fcft_font* font, char32_t ch) {
  return fcft_rasterize_char_utf32(font, static_cast<std::uint32_t>(ch), FCFT_SUBPIXEL_NONE);
}

pthread_t gSetUp{};
bool gSetUpRunning = false;
void (*gAwaitHost)() = nullptr;

fcft_font* OpenFont(double points, bool bold, double scale) {
  static bool initialised = false;
  static std::map<std::tuple<int, bool>, fcft_font*> fonts;
  if (!initialised) {
    fcft_init(FCFT_LOG_COLORIZE_NEVER, false, FCFT_LOG_CLASS_NONE);
    initialised = true;
  }
  const int pixels = Scaled(layout::PointsToPixels(points, 96), scale);
  const auto key = std::make_tuple(pixels, bold);
  if (auto found = fonts.find(key); found != fonts.end()) return found->second;
  char name[64];
  std::snprintf(name, sizeof name, "sans:pixelsize=%d%s", pixels, bold ? ":weight=bold" : "");
  const char* names[] = {name};
  fcft_font* font = fcft_from_name(1, names, nullptr);
  fonts.emplace(key, font);
  return font;
}

// The query window's fonts at scale 1, as its first frame draws them.
void* SetUpFonts(void* /*unused*/) {
  gAwaitHost();
  for (const layout::Font& font : {layout::kPromptFont, layout::kWindowFont, layout::kOKbutFont}) {
    OpenFont(font.points, font.bold, 1);
  }
  return nullptr;
}

}  // namespace

void StartFontSetup(void (*awaitHost)()) {
  gAwaitHost = awaitHost;
  gSetUpRunning = platform::StartQuietThread(gSetUp, SetUpFonts);
  if (!gSetUpRunning) awaitHost();
}

void AwaitFontSetup() {
  if (!gSetUpRunning) return;
  gSetUpRunning = false;
  pthread_join(gSetUp, nullptr);
}

fcft_font* FontOfPoints(double points, bool bold, double scale) {
  AwaitFontSetup();
  return OpenFont(points, bold, scale);
}

fcft_font* FontOf(const layout::Font& font, double scale) { return FontOfPoints(font.points, font.bold, scale); }

pixman_color_t ColourOf(std::uint32_t bgr) {
  return {static_cast<std::uint16_t>(layout::Red(bgr) * 257), static_cast<std::uint16_t>(layout::Green(bgr) * 257),
          static_cast<std::uint16_t>(layout::Blue(bgr) * 257), 0xFFFF};
}

int LineHeight(const fcft_font* font) { return font->ascent + font->descent; }

double Measure(fcft_font* font, const char32_t* text, std::size_t count) {
  if (font == nullptr) return 0;
  double width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const fcft_glyph* glyph = GlyphOf(font, text[i]);
    if (glyph != nullptr) width += glyph->advance.x;
  }
  return width;
}

void DrawText(pixman_image_t* image, fcft_font* font, const char32_t* text, std::size_t count, int x, int y,
              std::uint32_t colour) {
  if (font == nullptr) return;
  const pixman_color_t pen = ColourOf(colour);
  pixman_image_t* ink = pixman_image_create_solid_fill(&pen);
  // Glyphs past the right edge would not show: a huge text is drawn only as far as the image goes.
  const int right = pixman_image_get_width(image);
  for (std::size_t i = 0; i < count && x < right; ++i) {
    const fcft_glyph* glyph = GlyphOf(font, text[i]);
    if (glyph == nullptr) continue;
    if (pixman_image_get_format(glyph->pix) == PIXMAN_a8r8g8b8) {
      // A colour glyph (emoji) carries its own colours.
      pixman_image_composite32(PIXMAN_OP_OVER, glyph->pix, nullptr, image, 0, 0, 0, 0, x + glyph->x, y - glyph->y,
                               glyph->width, glyph->height);
    } else {
      pixman_image_composite32(PIXMAN_OP_OVER, ink, glyph->pix, image, 0, 0, 0, 0, x + glyph->x, y - glyph->y,
                               glyph->width, glyph->height);
    }
    x += glyph->advance.x;
  }
  pixman_image_unref(ink);
}

void DrawAccessMark(pixman_image_t* image, fcft_font* font, int x, int y, std::uint32_t colour) {
  static constexpr char32_t kMark = U'_';
  DrawText(image, font, &kMark, 1, x, y, colour);
}

void FillRect(pixman_image_t* image, int x, int y, int width, int height, std::uint32_t colour) {
  const pixman_color_t fill = ColourOf(colour);
  const pixman_rectangle16_t rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &fill, 1, &rect);
}

}  // namespace tamblo::widgets
