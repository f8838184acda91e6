// Screen readers: the query window shown over AT-SPI by the plugin libtamblo-a11y, which is loaded only when the
// session bus says that assistive technology is on. Until then, and always when it is off, these cost nothing.
#pragma once

namespace tamblo::fltk {

class TamblofWindow;

// Asks the session bus, without waiting for the answer, whether assistive technology is on, and loads the plugin
// when it is. Called once the window's first frame is drawn; does nothing without a session bus.
void StartAccessibility(TamblofWindow& window);

// The window's texts, focus or masking may have changed; the plugin, when loaded, hears of it once the event loop
// comes round.
void AccessibilityChanged();

}  // namespace tamblo::fltk
