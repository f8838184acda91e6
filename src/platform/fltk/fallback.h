// Text in any script: characters that FLTK's font lacks are drawn in an installed font that has them.
#pragma once

namespace tamblo::fltk {

// Makes FLTK draw and measure all text through the per-character font fallback; call once the display is open.
void UseFallbackFonts();

}  // namespace tamblo::fltk
