// Screen readers on FLTK: the host interface through which the AT-SPI plugin reads and drives Tamblo's two windows.
// Loading the plugin, and deciding whether to, is the front-end-neutral switch's job (platform/a11y/switch.h).
#pragma once

class Fl_Window;

namespace tamblo::fltk {

class TamblofWindow;
class Label;
class DefaultButton;

// Starts watching for screen readers once the query window's first frame is drawn; does nothing the second time.
void StartAccessibility(TamblofWindow& window);

// The failure box is up (its text and OK button given), or gone (null); a screen reader sees it as an alert. The
// watch starts here too when the box comes before the query window was ever shown.
void FailureBoxShown(Fl_Window* box, Label* text, DefaultButton* ok);

// The windows' texts, focus or masking may have changed; the plugin, when loaded, hears of it once the event loop
// comes round.
void AccessibilityChanged();

// Offers every key event of Tamblo's windows to the screen reader before FLTK handles it, from when the plugin asks.
void HoldKeys();

// Handles or drops the oldest key event held for the screen reader.
void KeyDecided(bool consumed);

}  // namespace tamblo::fltk
