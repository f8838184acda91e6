// Loading the window plugin (plugin.h) from beside the binary, as the screen-reader plugin is loaded: the one that
// the session's window system calls for.
#pragma once

#include "platform/linux/choose.h"
#include "platform/linux/plugin.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::select {

// Loads and starts the window plugin the choice names, reporting the query window's events to form: the Wayland one
// for TryWayland or ForceWayland, with title bars for TryWayland, and for X11, or for TryWayland when the Wayland one
// did not start, the X11 one. Null, silently, when none started: a plugin or its libraries are missing, or its window
// system did not answer or lacks what the window needs.
const TamWinOps* LoadWindowPlugin(TAMBLOf& form, Choice choice);

}  // namespace tamblo::select
