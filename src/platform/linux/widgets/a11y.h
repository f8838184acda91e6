// Screen readers on the widgets: the host interface (a11y/plugin.h) through which the AT-SPI plugin reads and drives
// Tamblo's two windows. The binary owns the one switch that loads the plugin; this side reaches it through the
// Linux binary's host (linux/plugin.h), so the process holds a single copy of it.
#pragma once

#include "platform/a11y/plugin.h"

namespace tamblo::widgets {

// Starts the binary's watch for screen readers once a window's first frame is drawn; does nothing the second time.
void StartAccessibility();

// The windows' texts, focus or masking may have changed; the plugin, when loaded, hears of it from the event loop.
void AccessibilityChanged();

// The failure box's controls for the screen reader (failbox.cpp): a control's place within the box, false for
// others; and dismissing the box as OK does.
bool FailureExtents(int control, TamA11yRect& out);

// A character's box in the prompt or the answer box, in the query window's logical pixels, from the layouts the
// window draws (a11ytext.cpp); false when the character shows nowhere. And the character whose box holds a point
// there, or -1.
bool CharacterBox(int control, int offset, TamA11yRect& out);
int CharacterAt(int control, int x, int y);
void DismissFailure();

}  // namespace tamblo::widgets
