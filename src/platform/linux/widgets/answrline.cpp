// The answer box's shown line for its keys and clicks: laid out by the text layer where the text needs reordering or
// shaping, measured glyph by glyph, as it is drawn, where it does not.
#include "platform/linux/text/fcftapi.h"

#include <vector>

#include "platform/linux/text/bidi.h"
#include "platform/linux/text/fcftshaper.h"
#include "platform/linux/widgets/answrstops.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

ScreenStops AnswrStops() {
  const Widgets& c = TheWidgets();
  ScreenStops screen;
  if (c.answr.Masked()) return screen;
  Text shown = c.answr.ShownText();
  fcft_font* font = FontOf(layout::kWindowFont, TheDriver().scaleOf(WindowId::Query));
  if (font != nullptr && !text::IsSimple(shown)) {
    text::FcftShaper shaper(font);
    screen = StopsOf(text::LineLayout::Make(shown, shaper), shown);
  }
  Wipe(shown);
  return screen;
}

std::size_t AnswrHit(double x) {
  const Widgets& c = TheWidgets();
  fcft_font* font = FontOf(layout::kWindowFont, 1);
  if (font == nullptr) return c.answr.Caret();
  Text shown = c.answr.ShownText();
  std::size_t hit = 0;
  if (text::IsSimple(shown)) {
    std::vector<double> advances;
    advances.reserve(shown.size());
    for (const char32_t ch : shown) advances.push_back(Measure(font, &ch, 1));
    hit = CaretAt(x, advances);
  } else {
    text::FcftShaper shaper(font);
    hit = text::LineLayout::Make(shown, shaper).HitTest(x);
  }
  Wipe(shown);
  return hit;
}

}  // namespace tamblo::widgets
