// The FLTK front end's side of the seam: platform.h's window steps for X11, which the Linux binary's chooser
// (linux/select.cpp) calls when Tamblo runs on X. Each has the contract of its namesake in platform.h.
#pragma once

#include "platform/platform.h"

namespace tamblo::fltk {

bool OpenWindow(TAMBLOf& form);
void ShowWindow();
platform::LoopEnd RunLoop();
void SetText(platform::Control control, const Text& text);
Text GetAnswr();
void SetMasked(bool masked);
void FocusAnswr();
void ShowFailure();

}  // namespace tamblo::fltk
