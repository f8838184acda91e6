// Choosing X11 or Wayland from the session's environment variables.
#include "platform/linux/choose.h"

#include <cstdlib>
#include <cstring>

namespace tamblo::select {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

Choice Choose(const ChoiceEnv& env) {
  if (IsSet(env.backend)) {
    if (std::strcmp(env.backend, "x11") == 0) return Choice::X11;
    if (std::strcmp(env.backend, "wayland") == 0) return Choice::ForceWayland;
  }
  return IsSet(env.waylandDisplay) || IsSet(env.waylandSocket) ? Choice::TryWayland : Choice::X11;
}

Choice ChooseFromEnvironment() {
  return Choose({std::getenv("TAMBLO_BACKEND"), std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET")});
}

}  // namespace tamblo::select
