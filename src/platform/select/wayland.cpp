#include "platform/select/wayland.h"

#include <dlfcn.h>

#include <string>

#include "platform/fltk/fontsetup.h"
#include "platform/pluginpath.h"
#include "window/tamblof.h"

namespace tamblo::select {

namespace {

void OnOK(void* data) { static_cast<TAMBLOf*>(data)->OKbut_Click(); }

void OnClosed(void* data) { static_cast<TAMBLOf*>(data)->Form_Unload(); }

}  // namespace

const TamWlOps* LoadWayland(TAMBLOf& form, bool needDecorations) {
  static TamWlHost host{kTamWlAbi, nullptr, OnOK, OnClosed, fltk::AwaitFontSetup};
  host.data = &form;
  const std::string path = platform::BesideBinary(TAMBLO_WAYLAND_PLUGIN);
  // Never unloaded: a plugin that declined has closed its connection, and one that started runs to the end.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  const auto start = reinterpret_cast<TamWlStart>(dlsym(library, kTamWlStart));
  return start == nullptr ? nullptr : start(&host, needDecorations ? 1 : 0);
}

}  // namespace tamblo::select
