#include "platform/select/wayland.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string>

#include "platform/a11y/switch.h"
#include "window/tamblof.h"

namespace tamblo::select {

namespace {

// The plugin's place, relative to the running binary, as installed and in the build tree alike.
std::string PluginPath() {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  std::string path(self.data(), static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path + TAMBLO_WAYLAND_PLUGIN;
}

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

}  // namespace

const TamWlOps* LoadWayland(TAMBLOf& form, bool needDecorations) {
  static TamWlHost host{kTamWlAbi,   nullptr,          OnOK, OnClosed, OnAccepts, OnStartAccessibility,
                        OnAccessibilityChanged, OnOfferKey};
  host.data = &form;
  const std::string path = PluginPath();
  // Never unloaded: a plugin that declined has closed its connection, and one that started runs to the end.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  const auto start = reinterpret_cast<TamWlStart>(dlsym(library, kTamWlStart));
  return start == nullptr ? nullptr : start(&host, needDecorations ? 1 : 0);
}

}  // namespace tamblo::select
