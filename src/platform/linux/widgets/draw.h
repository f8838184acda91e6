// Drawing the widgets with pixman and fcft, after FLTK's default scheme: fonts, text, boxes and bevels, and
// the pixel geometry both windows and the pointer share, sizes at 96 dots per inch.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>

#include "platform/design/layout.h"

struct fcft_font;

namespace tamblo::widgets {

// A length in twips as logical pixels.
int Px(int twips);
// Whether x, y in logical pixels lies in the box.
bool Inside(const layout::Box& box, double x, double y);
// A length in logical pixels as buffer pixels at a scale, and a line's thickness there (at least a pixel).
int Scaled(int logical, double scale);
int Thick(double scale);

// Opens the first frame's fonts on a thread of its own while the main thread connects and maps the window, once
// awaitHost has returned (the binary's fontconfig set-up ended); every fcft call on the main thread waits for the
// thread first (FontOfPoints). AwaitFontSetup (driver.h) joins it; idempotent.
void StartFontSetup(void (*awaitHost)());
// Fonts through fcft, opened once: by design font and size in pixels at scale 1, times the scale.
fcft_font* FontOf(const layout::Font& font, double scale);
fcft_font* FontOfPoints(double points, bool bold, double scale);

// A rectangle in buffer pixels.
struct Rect {
  int x, y, width, height;
};

// A layout box's place in buffer pixels at a scale.
Rect PlaceOf(const layout::Box& box, double scale);
// How many of the prompt's wrapped lines are laid out for its place: all that show, and one that may show cut.
std::size_t PromptLinesShown(const fcft_font* font, const Rect& prompt);
// Where the answer box's text goes at a scale (inside its frame and inset), and its baseline in the font.
Rect AnswrTextArea(double scale);
int AnswrBaseline(const fcft_font* font, double scale);

// The shaded edges FLTK's default scheme draws around a box, outermost first: top and left, then bottom and right.
struct BevelColours {
  std::uint32_t topLeft[2];
  std::uint32_t bottomRight[2];
};
inline constexpr BevelColours kDownBevel{{0x008A8A8Au, 0x00000000u}, {0x00F5F5F5u, 0x00AAAAAAu}};
inline constexpr BevelColours kUpBevel{{0x00D5D5D5u, 0x00D5D5D5u}, {0x008A8A8Au, 0x008A8A8Au}};
inline constexpr BevelColours kPressedBevel{{0x008A8A8Au, 0x008A8A8Au}, {0x00D5D5D5u, 0x00D5D5D5u}};

// Draws a box's bevel, t pixels a ring, and the dotted frame FLTK marks the focused button with.
void Bevel(pixman_image_t* image, const Rect& r, int t, const BevelColours& colours);
void DottedFrame(pixman_image_t* image, const Rect& r, int t);
// Where FLTK draws a button's focus frame: inside its frame and bevel, one pixel short on the right and bottom.
Rect FocusFrameOf(const Rect& button, int t);

// A line's height in the font as FLTK takes it on X11 (Xft's ascent plus descent), not the font's own line gap.
int LineHeight(const fcft_font* font);
// A text's width in pixels, and each character's advance, in the font.
double Measure(fcft_font* font, const char32_t* text, std::size_t count);
// Draws a text with its baseline at y, in colour 0x00BBGGRR.
void DrawText(pixman_image_t* image, fcft_font* font, const char32_t* text, std::size_t count, int x, int y,
              std::uint32_t colour);
// A colour of the layout's (0x00BBGGRR) as pixman takes it, opaque.
pixman_color_t ColourOf(std::uint32_t bgr);
// Marks the access key at x, as FLTK does: the font's own underscore drawn over the letter.
void DrawAccessMark(pixman_image_t* image, fcft_font* font, int x, int y, std::uint32_t colour);
void FillRect(pixman_image_t* image, int x, int y, int width, int height, std::uint32_t colour);

}  // namespace tamblo::widgets
