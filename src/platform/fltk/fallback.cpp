#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include <unordered_set>
#include <vector>

#include "platform/fltk/fallback.h"
#include "platform/fltk/fontsetup.h"

// FLTK's current Xft font, set by every fl_font(); FL/x.H declares it only for FLTK's own sources.
extern void* fl_xftfont;

namespace tamblo::fltk {

namespace {

// The fonts found for the characters one primary font lacks, kept for the rest of the run.
struct Fallbacks {
  XftFont* primary = nullptr;
  std::vector<XftFont*> fonts;
  std::unordered_set<FcChar32> lacking;  // characters no installed font has
};

// A maximal stretch of text that one font draws; font is null for FLTK's own.
struct Run {
  const char* text;
  int length;
  XftFont* font;
};

// FLTK 1.3 draws every string in one Xft font, so a character that font lacks comes out as an empty box.
// This driver draws such characters, and only those, in fonts that fontconfig finds for them, as dmenu and st
// do; text the current font covers goes to FLTK's own code unchanged. Measuring goes the same way, so
// wrapping, alignment and the answer box's caret follow the glyphs actually drawn.
class FallbackDriver final : public Fl_Xlib_Graphics_Driver {
 public:
  // Every font FLTK opens is chosen here first, so the font set-up thread has ended before any.
  void font(Fl_Font face, Fl_Fontsize size) override {
    PrepareXft();
    AwaitFontSetup();
    Fl_Xlib_Graphics_Driver::font(face, size);
  }

  using Fl_Xlib_Graphics_Driver::font;

  void draw(const char* text, int count, int x, int y) override {
    XftFont* primary = Primary();
    if (primary == nullptr || Covered(primary, text, count)) {
      Fl_Xlib_Graphics_Driver::draw(text, count, x, y);
      return;
    }
    for (const Run& run : Split(primary, text, count)) {
      if (run.font == nullptr) {
        Fl_Xlib_Graphics_Driver::draw(run.text, run.length, x, y);
      } else {
        DrawIn(run, x, y);
      }
      x += Advance(run);
    }
  }

  double width(const char* text, int count) override {
    XftFont* primary = Primary();
    if (primary == nullptr || Covered(primary, text, count)) return Fl_Xlib_Graphics_Driver::width(text, count);
    int total = 0;
    for (const Run& run : Split(primary, text, count)) total += Advance(run);
    return total;
  }

  double width(unsigned int c) override {
    char utf8[4];
    return width(utf8, fl_utf8encode(c, utf8));
  }

 private:
  // Xft's first match asks the X server for its Render formats and reads the X resources, which needs no
  // fontconfig configuration: done before the join, it overlaps the set-up thread instead of following it.
  void PrepareXft() {
    if (xftReady_) return;
    xftReady_ = true;
    FcPattern* throwaway = FcPatternCreate();
    XftDefaultSubstitute(fl_display, fl_screen, throwaway);
    FcPatternDestroy(throwaway);
  }

  static XftFont* Primary() { return static_cast<XftFont*>(fl_xftfont); }

  static bool Has(XftFont* font, FcChar32 ch) { return XftCharExists(fl_display, font, ch) == True; }

  // Control characters never reach the screen as glyphs; asking fontconfig for them would be wasted.
  static bool Drawable(XftFont* primary, FcChar32 ch) { return ch < 0x20 || Has(primary, ch); }

  static bool Covered(XftFont* primary, const char* text, int count) {
    const char* end = text + count;
    for (const char* at = text; at < end;) {
      int length = 0;
      const FcChar32 ch = fl_utf8decode(at, end, &length);
      if (!Drawable(primary, ch)) return false;
      at += length;
    }
    return true;
  }

  std::vector<Run> Split(XftFont* primary, const char* text, int count) {
    std::vector<Run> runs;
    const char* end = text + count;
    for (const char* at = text; at < end;) {
      int length = 0;
      const FcChar32 ch = fl_utf8decode(at, end, &length);
      XftFont* drawnIn = Drawable(primary, ch) ? nullptr : FontFor(primary, ch);
      if (!runs.empty() && runs.back().font == drawnIn) {
        runs.back().length += length;
      } else {
        runs.push_back(Run{at, length, drawnIn});
      }
      at += length;
    }
    return runs;
  }

  int Advance(const Run& run) {
    if (run.font == nullptr) return static_cast<int>(Fl_Xlib_Graphics_Driver::width(run.text, run.length));
    XGlyphInfo extents{};
    XftTextExtentsUtf8(fl_display, run.font, reinterpret_cast<const FcChar8*>(run.text), run.length, &extents);
    return extents.xOff;
  }

  void DrawIn(const Run& run, int x, int y) {
    Region clip = fl_clip_region();
    if (clip != nullptr && XEmptyRegion(clip) != 0) return;
    // A drawing context of its own for each string: these strings are rare, and FLTK may free the offscreen
    // buffer it draws into whenever a window is resized or hidden.
    XftDraw* target = XftDrawCreate(fl_display, fl_window, fl_visual->visual, fl_colormap);
    if (target == nullptr) return;
    XftDrawSetClip(target, clip);
    const Fl_Color colour = Fl_Graphics_Driver::color();
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    Fl::get_color(colour, red, green, blue);
    XftColor xftColour{};
    xftColour.pixel = fl_xpixel(colour);
    xftColour.color.red = static_cast<unsigned short>(red * 0x101);
    xftColour.color.green = static_cast<unsigned short>(green * 0x101);
    xftColour.color.blue = static_cast<unsigned short>(blue * 0x101);
    xftColour.color.alpha = 0xFFFF;
    XftDrawStringUtf8(target, &xftColour, run.font, x, y, reinterpret_cast<const FcChar8*>(run.text), run.length);
    XftDrawDestroy(target);
  }

  // The font to draw ch in when the primary font lacks it; null when no installed font has it.
  XftFont* FontFor(XftFont* primary, FcChar32 ch) {
    Fallbacks& known = FallbacksOf(primary);
    for (XftFont* fallback : known.fonts) {
      if (Has(fallback, ch)) return fallback;
    }
    if (known.lacking.contains(ch)) return nullptr;
    XftFont* found = Match(ch);
    if (found == nullptr) {
      known.lacking.insert(ch);
      return nullptr;
    }
    known.fonts.push_back(found);
    return found;
  }

  Fallbacks& FallbacksOf(XftFont* primary) {
    for (Fallbacks& entry : fallbacks_) {
      if (entry.primary == primary) return entry;
    }
    fallbacks_.push_back(Fallbacks{primary, {}, {}});
    return fallbacks_.back();
  }

  // Asks fontconfig for a font that has ch, described as FLTK describes the current font (family, weight,
  // slant and pixel size), so that the window's own family and size win among the fonts that have it.
  [[nodiscard]] XftFont* Match(FcChar32 ch) {
    const char* name = Fl::get_font(Fl_Graphics_Driver::font());
    if (name == nullptr) return nullptr;
    int weight = FC_WEIGHT_MEDIUM;
    int slant = FC_SLANT_ROMAN;
    // FLTK's font names begin with a style letter: B bold, I italic, P both, a space for neither.
    switch (*name) {
      case 'B': weight = FC_WEIGHT_BOLD; ++name; break;
      case 'I': slant = FC_SLANT_ITALIC; ++name; break;
      case 'P': weight = FC_WEIGHT_BOLD; slant = FC_SLANT_ITALIC; ++name; break;
      case ' ': ++name; break;
      default: break;
    }
    FcPattern* wanted = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, ch);
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(wanted, FC_WEIGHT, weight);
    FcPatternAddInteger(wanted, FC_SLANT, slant);
    FcPatternAddDouble(wanted, FC_PIXEL_SIZE, static_cast<double>(size()));
    FcPatternAddCharSet(wanted, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    FcResult result = FcResultNoMatch;
    FcPattern* match = XftFontMatch(fl_display, fl_screen, wanted, &result);
    FcPatternDestroy(wanted);
    if (match == nullptr) return nullptr;
    // The best match may still lack the character when no installed font has it.
    FcCharSet* matched = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &matched) != FcResultMatch ||
        FcCharSetHasChar(matched, ch) == FcFalse) {
      FcPatternDestroy(match);
      return nullptr;
    }
    // The font takes the pattern over.
    XftFont* opened = XftFontOpenPattern(fl_display, match);
    if (opened == nullptr) {
      FcPatternDestroy(match);
      return nullptr;
    }
    if (!Has(opened, ch)) {
      XftFontClose(fl_display, opened);
      return nullptr;
    }
    return opened;
  }

  std::vector<Fallbacks> fallbacks_;
  bool xftReady_ = false;
};

}  // namespace

void UseFallbackFonts() {
  static FallbackDriver driver;
  Fl_Display_Device* display = Fl_Display_Device::display_device();
  display->driver(&driver);
  display->set_current();
}

}  // namespace tamblo::fltk
