// Screen readers for any Linux front end: watches the session bus, without waiting for it, and loads the AT-SPI
// plugin once assistive technology is on, when the window comes up or at any time later. Until then, and always when
// it is off, nothing is loaded and nothing runs but a watched socket. A front end brings only its host interface.
#pragma once

#include "platform/a11y/plugin.h"

namespace tamblo::a11y {

// Starts the watch for the windows `host` describes; does nothing the second time, without a session bus on a Unix
// socket, or with NO_AT_BRIDGE=1. `host` must live as long as the process.
void StartAccessibility(const TamA11yHost& host);

// The windows' texts, focus or masking may have changed; the plugin, when loaded, hears of it once the event loop
// comes round.
void AccessibilityChanged();

// Offers a key event to the screen reader first; true when the plugin holds it and will decide it through the host's
// keyDecided, false when the front end handles it now.
bool OfferKey(const TamA11yKey& key);

}  // namespace tamblo::a11y
