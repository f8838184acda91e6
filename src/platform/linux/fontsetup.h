// fontconfig's set-up on a start-up thread, beside the window plugin's loading and its connection.
#pragma once

namespace tamblo::fonts {

// Starts fontconfig reading its configuration and font caches on a thread of its own; without a thread the work
// is left to the first font opened. Call before the window plugin loads; while the thread runs, a call does nothing.
void StartFontSetup();

// Waits until that thread has ended; from then on the binary has one thread again. The window plugin calls it
// (TamWinHost::awaitFonts) from its own start-up thread before its first font, while the main thread opens none.
void AwaitFontSetup();

}  // namespace tamblo::fonts
