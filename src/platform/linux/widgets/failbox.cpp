// The failure box: a small window of its own with the stop icon, the text and OK; OK, Enter,
// Space, Escape and the window system's close all dismiss it.
#include "platform/linux/text/fcftapi.h"

#include <algorithm>
#include <cmath>

#include "platform/design/failbox.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

using namespace failbox;  // the box's measures

bool gDismissed = false;

struct BoxGeometry {
  int width, height, contentHeight;
};

BoxGeometry GeometryOf(int textWidth) {
  const int width = std::max(kMargin * 2 + kIconSize + kGap + textWidth, kMargin * 2 + kButtonWidth);
  const int contentHeight = kMargin * 2 + kIconSize;
  return {width, contentHeight + kStripHeight, contentHeight};
}

int TextWidth(double scale) {
  const Text text = FromUtf8(failbox::kText);
  return static_cast<int>(Measure(FontOfPoints(kTextPoints, false, scale), text.data(), text.size()));
}

bool InsideOK(double x, double y) {
  const BoxGeometry g = GeometryOf(TextWidth(1));
  const int left = (g.width - kButtonWidth) / 2;
  const int top = g.contentHeight + (kStripHeight - kButtonHeight) / 2;
  return x >= left && x < left + kButtonWidth && y >= top && y < top + kButtonHeight;
}

// The half-width of a disc of radius r on the pixel row dy from its centre.
int HalfWidth(double r, double dy) { return static_cast<int>(std::sqrt(std::max(0.0, r * r - dy * dy))); }

// The stop icon: a red disc with a dark rim and a white X, row by row.
void PaintIcon(pixman_image_t* image, int x0, int y0, int size) {
  const double r = size / 2.0;
  const double rim = std::max(1, size / 32);
  for (int y = 0; y < size; ++y) {
    const double dy = y + 0.5 - r;
    const int outer = HalfWidth(r, dy);
    const int inner = HalfWidth(r - rim, dy);
    FillRect(image, x0 + static_cast<int>(r) - outer, y0 + y, 2 * outer, 1, 0x00000080u);
    FillRect(image, x0 + static_cast<int>(r) - inner, y0 + y, 2 * inner, 1, 0x002020E0u);
  }
  const int inset = size * 3 / 10;
  const int thick = std::max(2, size / 8);
  for (int i = inset; i < size - inset; ++i) {
    FillRect(image, x0 + i - thick / 2, y0 + i - thick / 2, thick, thick, 0x00FFFFFFu);
    FillRect(image, x0 + size - 1 - i - thick / 2, y0 + i - thick / 2, thick, thick, 0x00FFFFFFu);
  }
}

}  // namespace

void PaintFailure(pixman_image_t* image, double scale) {
  const BoxGeometry g = GeometryOf(TextWidth(1));
  const auto s = [scale](int v) { return Scaled(v, scale); };
  const int t = Thick(scale);
  FillRect(image, 0, 0, s(g.width), s(g.height), 0x00FFFFFFu);
  PaintIcon(image, s(kMargin), s(kMargin), s(kIconSize));
  fcft_font* font = FontOfPoints(kTextPoints, false, scale);
  if (font != nullptr) {
    const Text text = FromUtf8(failbox::kText);
    DrawText(image, font, text.data(), text.size(), s(kMargin + kIconSize + kGap),
             s(kMargin + kIconSize / 2) - LineHeight(font) / 2 + font->ascent, 0);
  }
  FillRect(image, 0, s(g.contentHeight), s(g.width), s(kStripHeight), 0x00F0F0F0u);
  FillRect(image, 0, s(g.contentHeight), s(g.width), t, 0x00DFDFDFu);
  const int left = s((g.width - kButtonWidth) / 2);
  const int top = s(g.contentHeight + (kStripHeight - kButtonHeight) / 2);
  FillRect(image, left, top, s(kButtonWidth), s(kButtonHeight), 0x00000000u);
  const Rect inner{left + t, top + t, s(kButtonWidth) - 2 * t, s(kButtonHeight) - 2 * t};
  FillRect(image, inner.x, inner.y, inner.width, inner.height, 0x00E1E1E1u);
  Bevel(image, inner, t, TheWidgets().failurePressed ? kPressedBevel : kUpBevel);
  // OK is the box's one control, so it holds the focus throughout.
  DottedFrame(image, FocusFrameOf({left, top, s(kButtonWidth), s(kButtonHeight)}, t), t);
  if (font != nullptr) {
    const Text ok = FromUtf8("OK");
    const int width = static_cast<int>(Measure(font, ok.data(), ok.size()));
    const int x = left + (s(kButtonWidth) - width) / 2;
    const int baseline = top + (s(kButtonHeight) - LineHeight(font)) / 2 + font->ascent;
    DrawText(image, font, ok.data(), ok.size(), x, baseline, 0);
    DrawAccessMark(image, font, x, baseline, 0);
  }
}

void FailureKey(std::uint32_t sym) {
  if (sym == keysym::kReturn || sym == keysym::kKpEnter || sym == keysym::kSpace || sym == keysym::kEscape) {
    gDismissed = true;
  }
}

void FailureButton(bool pressed) {
  Widgets& c = TheWidgets();
  if (pressed) {
    c.failurePressed = InsideOK(c.pointerX, c.pointerY);
  } else {
    if (c.failurePressed && InsideOK(c.pointerX, c.pointerY)) gDismissed = true;
    c.failurePressed = false;
  }
  Redraw(WindowId::Failure);
}

bool FailureExtents(int control, TamA11yRect& out) {
  const BoxGeometry g = GeometryOf(TextWidth(1));
  if (control == kTamFailText) {
    out = {kMargin + kIconSize + kGap, kMargin, g.width - 2 * kMargin - kIconSize - kGap, kIconSize};
  } else if (control == kTamFailOK) {
    out = {(g.width - kButtonWidth) / 2, g.contentHeight + (kStripHeight - kButtonHeight) / 2, kButtonWidth,
           kButtonHeight};
  } else if (control == kTamFailure) {
    out = {0, 0, g.width, g.height};
  } else {
    return false;
  }
  return true;
}

void DismissFailure() { gDismissed = true; }

bool ShowFailureBox() {
  Widgets& c = TheWidgets();
  const Driver& driver = TheDriver();
  if (driver.lost()) return false;
  const BoxGeometry g = GeometryOf(TextWidth(1));
  // A connection that broke meanwhile shows in the loop, which then ends at once.
  driver.createWindow(WindowId::Failure, failbox::kTitle, g.width, g.height, WindowId::Query);
  c.failureUp = true;
  gDismissed = false;
  driver.mapWindow(WindowId::Failure);
  // A box shown before the query window, for a command line Tamblo cannot read, takes the launcher's token.
  driver.useLaunchToken(WindowId::Failure);
  StartAccessibility();
  const bool shown = Loop([] { return gDismissed || CloseAsked(WindowId::Failure); });
  c.failureUp = false;
  if (!shown) return false;
  // Unmapped, the box leaves the query window as it was.
  driver.unmapWindow(WindowId::Failure);
  c.shown[static_cast<int>(WindowId::Failure)] = false;
  c.closeAsked[static_cast<int>(WindowId::Failure)] = false;
  if (c.keyboardOn == WindowId::Failure) c.keyboardOn = WindowId::None;
  if (c.pointerOn == WindowId::Failure) c.pointerOn = WindowId::None;
  AccessibilityChanged();
  return true;
}

}  // namespace tamblo::widgets
