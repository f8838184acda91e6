// Which window system the Linux binary takes, from the environment alone.
#include "platform/linux/choose.h"

#include <gtest/gtest.h>

#include <vector>

namespace tamblo::select {
namespace {

// The environment as Choose reads it: the forced back end first, then WAYLAND_DISPLAY and
// WAYLAND_SOCKET, each null when unset.
struct ChoiceCase {
  const char* name;
  ChoiceEnv env;
  Choice choice;
};

// An exact x11 or wayland forces that system; any other value, X11 included, is ignored, and
// Wayland is tried only when either Wayland variable is non-empty.
TEST(Choose, WaylandOnlyWhereTheSessionNamesOneOrTheUserForcesIt) {
  const std::vector<ChoiceCase> cases = {
      {"no Wayland variable: X11, nothing loaded", {nullptr, nullptr, nullptr}, Choice::X11},
      {"WAYLAND_DISPLAY set", {nullptr, "wayland-0", nullptr}, Choice::TryWayland},
      {"WAYLAND_SOCKET set", {nullptr, nullptr, "5"}, Choice::TryWayland},
      {"empty variables count as unset", {"", "", ""}, Choice::X11},
      {"x11 forced in a Wayland session", {"x11", "wayland-0", "5"}, Choice::X11},
      {"wayland forced without a Wayland variable", {"wayland", nullptr, nullptr}, Choice::ForceWayland},
      {"wayland forced in a Wayland session", {"wayland", "wayland-0", nullptr}, Choice::ForceWayland},
      {"an unknown value chooses freely", {"quartz", "wayland-0", nullptr}, Choice::TryWayland},
      {"an unknown value without Wayland", {"quartz", nullptr, nullptr}, Choice::X11},
      {"values are exact, as GDK_BACKEND's", {"X11", "wayland-0", nullptr}, Choice::TryWayland},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Choose(c.env), c.choice);
  }
}

}  // namespace
}  // namespace tamblo::select
