// fontconfig's set-up on a start-up thread, beside the X connection and the window's creation.
#pragma once

namespace tamblo::fltk {

// Starts fontconfig reading its configuration and font caches on a thread of its own; without a thread the work
// is left to the first font opened, as before. Call before the display opens; while the thread runs, a call does
// nothing.
void StartFontSetup();

// Waits until that thread has ended; from then on Tamblo has one thread again. Every font FLTK opens comes after
// this. The Wayland plugin calls it from its own start-up thread, while the main thread opens no font.
void AwaitFontSetup();

}  // namespace tamblo::fltk
