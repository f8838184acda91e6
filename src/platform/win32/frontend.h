// What the Win32 front end's files share: the query window's handle and its controls' windows.
#pragma once

#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "types/direction.h"

namespace tamblo::win32 {

// The query window once created, else nullptr.
HWND MainWindow();

// The window of one of the query window's controls.
HWND ControlWindow(platform::Control control);

// Gives the prompt label right-to-left reading order and right alignment for a right-to-left text, and the
// left-to-right reading and left alignment it was made with otherwise; the rest of the window keeps its layout.
void SetPromptDirection(TextDirection direction);

// Holds the answer box to one line without control characters and to its limit in characters, whatever
// changes its text.
void LimitAnswr(HWND answr);

// The answer box's text as those rules hold it, also while a composition is open, in one buffer that the
// caller wipes.
std::wstring HeldAnswr(HWND answr);

}  // namespace tamblo::win32
