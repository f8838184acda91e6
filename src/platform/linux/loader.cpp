// Loading the window plugin and handing it the window's logic and the screen-reader switch as callbacks.
#include "platform/linux/loader.h"

#include <dlfcn.h>

#include <string>

#include "platform/a11y/switch.h"
#include "platform/linux/fontsetup.h"
#include "platform/linux/pluginpath.h"
#include "window/tamblof.h"

namespace tamblo::select {

namespace {

void OnOK(void* data) { static_cast<TAMBLOf*>(data)->OKbut_Click(); }

void OnClosed(void* data) { static_cast<TAMBLOf*>(data)->Form_Unload(); }

int OnAccepts(void* data, const char* utf8, std::size_t bytes) {
  Text answer = FromUtf8(std::string_view(utf8, bytes));
  const bool accepted = static_cast<const TAMBLOf*>(data)->Accepts(answer);
  Wipe(answer);
  return accepted ? 1 : 0;
}

void OnStartAccessibility(void* /*data*/, const TamA11yHost* a11y) { a11y::StartAccessibility(*a11y); }

void OnAccessibilityChanged(void* /*data*/) { a11y::AccessibilityChanged(); }

int OnOfferKey(void* /*data*/, const TamA11yKey* key) { return a11y::OfferKey(*key) ? 1 : 0; }

// Loads the plugin at `relative` (to the binary's folder) and starts it; null when either fails.
const TamWinOps* Load(const TamWinHost& host, const char* relative, bool needDecorations) {
  const std::string path = platform::BesideBinary(relative);
  // Never unloaded: a plugin that declined has closed its connection, and one that started runs to the end.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  const auto start = reinterpret_cast<TamWinStart>(dlsym(library, kTamWinStart));
  return start == nullptr ? nullptr : start(&host, needDecorations ? 1 : 0);
}

}  // namespace

const TamWinOps* LoadWindowPlugin(TAMBLOf& form, Choice choice) {
  static TamWinHost host{kTamWinAbi, nullptr, OnOK, OnClosed, OnAccepts, OnStartAccessibility, OnAccessibilityChanged,
                         OnOfferKey, fonts::AwaitFontSetup};
  host.data = &form;
  if (choice != Choice::X11) {
    const TamWinOps* wayland = Load(host, TAMBLO_WAYLAND_PLUGIN, choice == Choice::TryWayland);
    if (wayland != nullptr || choice == Choice::ForceWayland) return wayland;
  }
  return Load(host, TAMBLO_X11_PLUGIN, false);
}

}  // namespace tamblo::select
