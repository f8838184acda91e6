// Loading the Wayland plugin (plugin.h) from beside the binary, as the screen-reader plugin is loaded.
#pragma once

#include "platform/linux/plugin.h"

namespace tamblo {
class TAMBLOf;
}

namespace tamblo::select {

// Loads and starts the plugin, reporting the query window's events to form; null, silently, when the plugin or
// its libraries are missing or the compositor does not answer or, with needDecorations, the window would get no
// title bar: the compositor draws none and libdecor with a drawing plugin is missing.
const TamWlOps* LoadWayland(TAMBLOf& form, bool needDecorations);

}  // namespace tamblo::select
