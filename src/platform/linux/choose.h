// Which window system Tamblo's Linux binary uses, decided from the environment alone, the way GLFW and GDK choose:
// Wayland is tried only where a Wayland session says it is one, and X11 is the rest.
#pragma once

namespace tamblo::select {

enum class Choice {
  X11,           // the X11 plugin, nothing of Wayland loaded
  TryWayland,    // the Wayland plugin when it loads and the compositor suits it, else the X11 plugin
  ForceWayland,  // the Wayland plugin on any compositor that answers, and no X11 at all
};

// The variables the choice reads; null for one that is not set.
struct ChoiceEnv {
  const char* backend;         // TAMBLO_BACKEND: "x11" or "wayland" forces that one, any other value chooses freely
  const char* waylandDisplay;  // WAYLAND_DISPLAY
  const char* waylandSocket;   // WAYLAND_SOCKET
};

// The choice for these variables; empty values count as unset.
Choice Choose(const ChoiceEnv& env);

// The choice for this process's environment.
Choice ChooseFromEnvironment();

}  // namespace tamblo::select
