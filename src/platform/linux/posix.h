// What the Linux binary does itself, X11 or Wayland alike: the process guard and starting the program.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tamblo::posix {

// Keeps the answer out of core files and debuggers, and makes SIGINT and SIGTERM end Tamblo with the status of a
// signalled run, so a caller can tell that nothing was started.
void GuardProcess();

// Holds SIGINT and SIGTERM back (true) while a program is being started, so Tamblo does not end between starting
// it and reporting the start; false lets them through again.
void HoldEndSignals(bool hold);

// Starts the program as platform::StartProgram does, its environment Tamblo's own without any launch ID
// (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN: one that launched Tamblo is spent) and with launchEntry, a
// NAME=value entry for the program's own launch, added when not empty.
bool SpawnProgram(const platform::Launch& launch, std::string& launchEntry);

}  // namespace tamblo::posix
