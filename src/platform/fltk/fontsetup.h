// fontconfig's set-up on a start-up thread, beside the X connection and the window's creation.
#pragma once

namespace tamblo::fltk {

// Starts fontconfig reading its configuration and font caches on a thread of its own; without a thread the work
// is left to the first font opened, as before. Call once, before the display opens.
void StartFontSetup();

// Waits until that thread has ended; from then on Tamblo has one thread again. Every font FLTK opens comes after
// this.
void AwaitFontSetup();

}  // namespace tamblo::fltk
