// The answer box's text to and from other programs through the driver: copies and cuts to the clipboard, the plain
// box's selection as the primary selection, and pastes from either.
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

// Ends a paste's reading early: the query window is to close.
bool QueryClosing() { return CloseAsked(WindowId::Query); }

}  // namespace

void CopyOut(Text& text) {
  if (!text.empty()) TheDriver().setClipboard(text);
  Wipe(text);
}

// Offering only a selection that changed spares the driver a new source for every key that leaves it as it is.
void OfferPrimary() {
  Widgets& c = TheWidgets();
  const AnswrBox& answr = c.answr;
  if (answr.Masked() || !answr.HasSelection()) {
    c.primaryOffered = false;
    return;
  }
  if (c.primaryOffered && c.primaryStart == answr.SelStart() && c.primaryEnd == answr.SelEnd()) return;
  Text selected = answr.Selected();
  TheDriver().setPrimary(selected);
  Wipe(selected);
  c.primaryOffered = true;
  c.primaryStart = answr.SelStart();
  c.primaryEnd = answr.SelEnd();
}

void PasteFrom(Text (*read)(bool (*abandon)())) {
  Text pasted = read(QueryClosing);
  TheWidgets().answr.Paste(pasted);
  Wipe(pasted);
}

}  // namespace tamblo::widgets
