// The query window's painting: the white face, the prompt wrapped to its box, the grey
// answer box with its caret and selection, the OK button and the invalid-entry line, sizes at 96 dots per inch.
#include "platform/linux/text/fcftapi.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/linux/text/bidi.h"
#include "platform/linux/text/fcftshaper.h"
#include "platform/linux/text/paint.h"
#include "platform/linux/text/wrap.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/imedit.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

constexpr std::uint32_t kBlack = 0x00000000u;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
constexpr int kCaretWidth = 2;

constexpr std::uint32_t kSelection = 0x00800000u;  // FLTK's selection colour, navy
constexpr int kTextInset = 3;                     // FLTK's input keeps the text this far from its frame

void Clip(pixman_image_t* image, const Rect& r) {
  pixman_region32_t region;
  pixman_region32_init_rect(&region, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
  pixman_image_set_clip_region32(image, &region);
  pixman_region32_fini(&region);
}

void Unclip(pixman_image_t* image) { pixman_image_set_clip_region32(image, nullptr); }

void Frame(pixman_image_t* image, const Rect& r, int t, std::uint32_t colour) {
  FillRect(image, r.x, r.y, r.width, t, colour);
  FillRect(image, r.x, r.y + r.height - t, r.width, t, colour);
  FillRect(image, r.x, r.y, t, r.height, colour);
  FillRect(image, r.x + r.width - t, r.y, t, r.height, colour);
}

void PaintPrompt(pixman_image_t* image, double scale) {
  const Widgets& c = TheWidgets();
  fcft_font* font = FontOf(layout::kPromptFont, scale);
  if (font == nullptr) return;
  const Rect r = PlaceOf(layout::kPrompt, scale);
  Clip(image, r);
  // Each line reordered and shaped on its own, a right-to-left paragraph's lines flush right; Latin text keeps
  // one glyph per character, as Measure and DrawText draw it.
  text::FcftShaper shaper(font);
  const auto lines = text::Wrap(c.prompt, r.width, shaper, PromptLinesShown(font, r));
  const pixman_color_t pen = {0, 0, 0, 0xFFFF};
  pixman_image_t* ink = pixman_image_create_solid_fill(&pen);
  int baseline = r.y + font->ascent;
  for (const text::WrappedLine& line : lines) {
    if (baseline - font->ascent >= r.y + r.height) break;
    text::PaintLine(image, ink, line.layout, r.x + static_cast<int>(std::lround(line.x)), baseline);
    baseline += LineHeight(font);
  }
  pixman_image_unref(ink);
  Unclip(image);
}

// The answer's selection and text where the shown text is not simple: one logical range may cover several stretches
// on screen, so each glyph of a selected cluster is highlighted on its own.
void PaintAnswrLine(pixman_image_t* image, const text::LineLayout& line, int left, int baseline, const fcft_font* font,
                    std::size_t from, std::size_t to) {
  for (const text::Glyph& glyph : line.Glyphs()) {
    if (glyph.cluster < from || glyph.cluster >= to) continue;
    const auto x0 = static_cast<int>(std::lround(glyph.x));
    const auto x1 = static_cast<int>(std::lround(glyph.x + glyph.advance));
    FillRect(image, left + x0, baseline - font->ascent, x1 - x0, LineHeight(font), kSelection);
  }
  const pixman_color_t text = ColourOf(layout::kAnswrText);
  const pixman_color_t selected = ColourOf(kWhite);
  pixman_image_t* ink = pixman_image_create_solid_fill(&text);
  pixman_image_t* selectedInk = pixman_image_create_solid_fill(&selected);
  text::PaintLine(image, ink, line, left, baseline, from, to, selectedInk);
  pixman_image_unref(selectedInk);
  pixman_image_unref(ink);
}

void PaintAnswr(pixman_image_t* image, double scale) {
  Widgets& c = TheWidgets();
  const Rect r = PlaceOf(layout::kAnswr, scale);
  FillRect(image, r.x, r.y, r.width, r.height, layout::kAnswrBack);
  const int t = Thick(scale);
  Bevel(image, r, t, kDownBevel);
  fcft_font* font = FontOf(layout::kWindowFont, scale);
  if (font == nullptr) return;
  const Rect inner = AnswrTextArea(scale);
  // An input method's preedit shows at the caret, masked as the answer is, and the caret follows it.
  Text shown = c.answr.ShownText();
  Text preedit = ShownPreedit(c.preedit, c.answr.Masked());
  shown.insert(c.answr.Caret(), preedit);
  const std::size_t caret = c.answr.Caret() + preedit.size();
  Wipe(preedit);
  // Text that needs no reordering or shaping (any masked answer among it) keeps one glyph per character, as
  // Measure and DrawText draw it; other text is laid out in visual order, its carets as Pango puts them.
  text::FcftShaper shaper(font);
  std::optional<text::LineLayout> line;
  if (!text::IsSimple(shown)) line = text::LineLayout::Make(shown, shaper);
  const auto xOf = [&](std::size_t offset) {
    return line ? line->CaretX(offset) : Measure(font, shown.data(), offset);
  };
  c.answrCaretX = static_cast<int>(xOf(c.answr.Caret()));
  const double caretX = xOf(caret);
  const double textWidth = line ? line->Width() : Measure(font, shown.data(), shown.size());
  c.answrScroll = ScrollFor(c.answrScroll, static_cast<int>(caretX), static_cast<int>(textWidth), inner.width,
                            LineHeight(font) / 2);
  const int left = inner.x - c.answrScroll;
  const int baseline = AnswrBaseline(font, scale);
  Clip(image, inner);
  const bool focused = c.keyboardOn == WindowId::Query && c.focus == Focus::Answr && !c.failureUp;
  const bool selection = c.answr.HasSelection() && focused && c.preedit.empty();
  if (line) {
    PaintAnswrLine(image, *line, left, baseline, font, selection ? c.answr.SelStart() : 0,
                   selection ? c.answr.SelEnd() : 0);
  } else if (selection) {
    const int from = left + static_cast<int>(Measure(font, shown.data(), c.answr.SelStart()));
    const int to = left + static_cast<int>(Measure(font, shown.data(), c.answr.SelEnd()));
    FillRect(image, from, baseline - font->ascent, to - from, LineHeight(font), kSelection);
    DrawText(image, font, shown.data(), c.answr.SelStart(), left, baseline, layout::kAnswrText);
    DrawText(image, font, shown.data() + c.answr.SelStart(), c.answr.SelEnd() - c.answr.SelStart(), from, baseline,
             kWhite);
    DrawText(image, font, shown.data() + c.answr.SelEnd(), shown.size() - c.answr.SelEnd(), to, baseline,
             layout::kAnswrText);
  } else {
    DrawText(image, font, shown.data(), shown.size(), left, baseline, layout::kAnswrText);
  }
  if (focused) {
    FillRect(image, left + static_cast<int>(caretX), baseline - font->ascent, Scaled(kCaretWidth, scale),
             LineHeight(font), layout::kWindowText);
  }
  Unclip(image);
  Wipe(shown);
}

void PaintOKbut(pixman_image_t* image, double scale) {
  const Widgets& c = TheWidgets();
  const Rect r = PlaceOf(layout::kOKbut, scale);
  const bool pressed = c.okPressed && c.pointerOn == WindowId::Query && Inside(layout::kOKbut, c.pointerX, c.pointerY);
  const int t = Thick(scale);
  FillRect(image, r.x, r.y, r.width, r.height, layout::kOKbutBack);
  Frame(image, r, t, kBlack);
  Bevel(image, {r.x + t, r.y + t, r.width - 2 * t, r.height - 2 * t}, t, pressed ? kPressedBevel : kUpBevel);
  if (c.focus == Focus::OKbut && c.keyboardOn == WindowId::Query) {
    DottedFrame(image, FocusFrameOf(r, t), t);
  }
  fcft_font* font = FontOf(layout::kOKbutFont, scale);
  if (font == nullptr) return;
  // "&OK": the ampersand marks the access key, O, which is underlined.
  const Text caption = FromUtf8(layout::kOKbutCaption + 1);
  const int width = static_cast<int>(Measure(font, caption.data(), caption.size()));
  const int x = r.x + (r.width - width) / 2;
  const int baseline = r.y + (r.height - LineHeight(font)) / 2 + font->ascent;
  DrawText(image, font, caption.data(), caption.size(), x, baseline, layout::kWindowText);
  DrawAccessMark(image, font, x, baseline, layout::kWindowText);
}

void PaintEMsg(pixman_image_t* image, double scale) {
  const Widgets& c = TheWidgets();
  if (c.emsg.empty()) return;
  fcft_font* font = FontOf(layout::kEMsgFont, scale);
  if (font == nullptr) return;
  const Rect r = PlaceOf(layout::kEMsg, scale);
  Clip(image, r);
  const int width = static_cast<int>(Measure(font, c.emsg.data(), c.emsg.size()));
  DrawText(image, font, c.emsg.data(), c.emsg.size(), r.x + (r.width - width) / 2, r.y + font->ascent,
           layout::kWindowText);
  Unclip(image);
}

}  // namespace

// Two rings of shading, the outer one on the box's edge; an up bevel's rings are one colour, drawn as one ring.
void Bevel(pixman_image_t* image, const Rect& r, int t, const BevelColours& colours) {
  const int rings = colours.topLeft[0] == colours.topLeft[1] && colours.bottomRight[0] == colours.bottomRight[1] ? 1 : 2;
  for (int i = 0; i < rings; ++i) {
    const Rect ring{r.x + i * t, r.y + i * t, r.width - 2 * i * t, r.height - 2 * i * t};
    FillRect(image, ring.x, ring.y + ring.height - t, ring.width, t, colours.bottomRight[i]);
    FillRect(image, ring.x + ring.width - t, ring.y, t, ring.height, colours.bottomRight[i]);
    FillRect(image, ring.x, ring.y, ring.width - t, t, colours.topLeft[i]);
    FillRect(image, ring.x, ring.y, t, ring.height - t, colours.topLeft[i]);
  }
}

// A dotted frame, FLTK's mark of the focused button: X's dashes run on around the corners, clockwise from the
// top left, so each edge's dots follow on from the last.
void DottedFrame(pixman_image_t* image, const Rect& r, int t) {
  const int w = r.width / t;
  const int h = r.height / t;
  int step = 0;
  const auto dot = [&](int col, int row) {
    if (step++ % 2 == 0) FillRect(image, r.x + col * t, r.y + row * t, t, t, kBlack);
  };
  for (int col = 0; col < w - 1; ++col) dot(col, 0);
  for (int row = 0; row < h - 1; ++row) dot(w - 1, row);
  for (int col = w - 1; col > 0; --col) dot(col, h - 1);
  for (int row = h - 1; row > 0; --row) dot(0, row);
}

Rect FocusFrameOf(const Rect& button, int t) {
  return {button.x + 2 * t, button.y + 2 * t, button.width - 5 * t, button.height - 5 * t};
}

Rect PlaceOf(const layout::Box& box, double scale) {
  // Each edge is scaled, not the size, so boxes that meet at scale 1 still meet.
  const int left = Scaled(Px(box.left), scale);
  const int top = Scaled(Px(box.top), scale);
  return {left, top, Scaled(Px(box.left) + Px(box.width), scale) - left,
          Scaled(Px(box.top) + Px(box.height), scale) - top};
}

std::size_t PromptLinesShown(const fcft_font* font, const Rect& prompt) {
  return static_cast<std::size_t>(prompt.height / std::max(1, LineHeight(font)) + 2);
}

Rect AnswrTextArea(double scale) {
  const Rect r = PlaceOf(layout::kAnswr, scale);
  const int inset = Scaled(kTextInset, scale);
  const int t = Thick(scale);
  return {r.x + inset, r.y + t, r.width - 2 * inset, r.height - 2 * t};
}

int AnswrBaseline(const fcft_font* font, double scale) {
  const Rect r = PlaceOf(layout::kAnswr, scale);
  return r.y + (r.height - LineHeight(font)) / 2 + font->ascent;
}

int Px(int twips) { return layout::ToPixels(twips, 96); }

int Scaled(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

int Thick(double scale) { return std::max(1, Scaled(1, scale)); }

bool Inside(const layout::Box& box, double x, double y) {
  return x >= Px(box.left) && x < Px(box.left) + Px(box.width) && y >= Px(box.top) && y < Px(box.top) + Px(box.height);
}

void PaintQuery(pixman_image_t* image, double scale) {
  FillRect(image, 0, 0, pixman_image_get_width(image), pixman_image_get_height(image), layout::kWindowBack);
  PaintPrompt(image, scale);
  PaintAnswr(image, scale);
  PaintEMsg(image, scale);
  PaintOKbut(image, scale);
}

}  // namespace tamblo::widgets
