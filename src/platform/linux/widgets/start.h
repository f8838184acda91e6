// The widgets' start as a window plugin's (../plugin.h): through its driver's connect function, with the host's
// operations on the query window filled in.
#pragma once

#include "platform/linux/plugin.h"
#include "platform/linux/widgets/driver.h"

namespace tamblo::widgets {

// Starts the fonts' set-up and connects through `connect`; the host's operations, or null, leaving nothing behind
// but the ended font thread, when the driver cannot run. `host` must outlive the plugin.
const TamWinOps* Start(const TamWinHost& host, Connect connect, bool needDecorations);

}  // namespace tamblo::widgets
