// The answer box's side of an input method: the state the driver hands it, and what the method's events do to the
// box and its preedit.
#include <cmath>

#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

ImeState InputMethodState() {
  const Widgets& c = TheWidgets();
  const bool masked = c.answr.Masked();
  const double scale = TheDriver().scaleOf(WindowId::Query);
  // The caret in the window's logical pixels: the answer's text starts 3 pixels inside its box. While masked the
  // whole box is given, so the caret's place does not tell the method how many characters the answer has.
  const int caretX = masked ? Px(layout::kAnswr.left)
                            : Px(layout::kAnswr.left) + 3 +
                                  static_cast<int>(std::lround((c.answrCaretX - c.answrScroll) / scale));
  return {.enabled = c.focus == Focus::Answr && !c.failureUp,
          .masked = masked,
          .caretX = caretX,
          .caretY = Px(layout::kAnswr.top),
          .caretWidth = masked ? Px(layout::kAnswr.width) : 1,
          .caretHeight = Px(layout::kAnswr.height)};
}

void InputImeDone(const ImeChange& change) {
  Widgets& c = TheWidgets();
  ApplyImeChange(c.answr, change);
  Wipe(c.preedit);
  c.preedit = change.preedit;
  Redraw(WindowId::Query);
}

void InputPreeditGone() { Wipe(TheWidgets().preedit); }

void InputImeLeft() {
  Wipe(TheWidgets().preedit);
  Redraw(WindowId::Query);
}

}  // namespace tamblo::widgets
