// The seam between the Linux binary and the window plugin that shows Tamblo's windows: libtamblo-wayland on a
// Wayland compositor or libtamblo-x11 on an X server, one of them loaded a process (choose.h, loader.h). Only C types
// cross here (plain structs, function pointers, UTF-8), each plugin exports the one extern "C" function below, and the
// binary gains no library of either. Every call, both ways, runs on the main thread but awaitFonts; the plugin calls
// the host from inside its event loop, and the host may call the plugin's operations from there.
#pragma once

#include <cstddef>

#include "platform/a11y/plugin.h"

// Raised whenever either side's structures change shape.
inline constexpr unsigned kTamWinAbi = 4;

// The query window's controls whose text the host sets, as platform::Control.
enum TamWinControl : int { kTamWinPrompt = 0, kTamWinAnswr = 1, kTamWinEMsg = 2 };

// How the event loop ended, as platform::LoopEnd.
enum TamWinEnd : int { kTamWinClosed = 0, kTamWinLost = 1 };

// What the plugin reports to the binary. `data` goes back as the first argument of every call.
struct TamWinHost {
  unsigned abi;
  void* data;
  // OK was pressed, by a click, Enter or Alt+O.
  void (*okClicked)(void* data);
  // The window system asked to close the query window; the loop returns kTamWinClosed once this returns.
  void (*closed)(void* data);
  // True when OK would take `bytes` bytes of UTF-8 as the answer: it is long enough.
  int (*accepts)(void* data, const char* utf8, std::size_t bytes);
  // The binary's one screen-reader switch (a11y/switch.h), which the plugin's windows reach through `a11y`, a host
  // that lives as long as the process: startAccessibility once the first window is drawn, accessibilityChanged when
  // texts, focus or masking may have changed, and offerKey, true when the screen reader holds the key.
  void (*startAccessibility)(void* data, const TamA11yHost* a11y);
  void (*accessibilityChanged)(void* data);
  int (*offerKey)(void* data, const TamA11yKey* key);
  // Waits until fontconfig's set-up, which the binary starts before it loads the plugin, has ended. The plugin calls
  // it once, from its own start-up thread, before its first font call, and makes no other call meanwhile.
  void (*awaitFonts)();
};

// What the binary calls in the plugin, each with the contract of its namesake in platform.h.
struct TamWinOps {
  // Creates the query window, unmapped; false when it cannot be created.
  int (*openWindow)();
  void (*showWindow)();
  // A TamWinEnd.
  int (*runLoop)();
  // Sets a TamWinControl's text, `bytes` bytes of UTF-8.
  void (*setText)(int control, const char* utf8, std::size_t bytes);
  // Calls take once with the answer box's text as UTF-8; the bytes are wiped once take returns.
  void (*getAnswr)(void (*take)(void* arg, const char* utf8, std::size_t bytes), void* arg);
  void (*setMasked)(int masked);
  void (*focusAnswr)();
  // Shows the failure box and returns once it is dismissed; false when it could not be shown.
  int (*showFailure)();
  // The environment entry that hands a program started by the key press or click being handled its launch
  // (NAME=value: XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11), copied NUL-terminated into out; its
  // length, 0 when there is none or it does not fit.
  std::size_t (*launchEntry)(char* out, std::size_t size);
};

// Each plugin's one exported function, named kTamWinStart: connects to its window system and checks that it offers
// what the window needs. The Wayland plugin connects to the compositor WAYLAND_DISPLAY or WAYLAND_SOCKET names, with
// title bars when needDecorations is true: the compositor's (server-side decorations), else its own through libdecor
// and a plugin of libdecor's that draws; the X11 plugin connects to the server DISPLAY names, whose window manager
// draws the title bars. Returns null, leaving nothing behind, when it cannot; `host` must outlive the plugin.
using TamWinStart = const TamWinOps* (*)(const TamWinHost* host, int needDecorations);
inline constexpr const char* kTamWinStart = "tamblo_window_start";
