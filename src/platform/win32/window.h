// The query window TAMBLOf as a Win32 window: the pieces of the front end that share its handle.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::win32 {

// Creates the query window and its controls, hidden, sending OK and close to form; nullptr on failure.
HWND CreateTamblof(TAMBLOf& form);

// The query window once created, else nullptr.
HWND MainWindow();

// The window of one of the query window's controls.
HWND ControlWindow(platform::Control control);

// Makes the answer box count its limit in characters as they are typed or pasted.
void LimitAnswr(HWND answr);

}  // namespace tamblo::win32
