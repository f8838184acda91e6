// Title bars drawn by Tamblo itself, through libdecor and its plugin, on compositors that draw none (GNOME's
// mutter). libdecor's plugins read the connection's default queue and its descriptor, which the plugin's loop
// polls; libdecor_dispatch is still called on each turn, without waiting, for a plugin with work of its own (GTK's).
#include "platform/linux/wayland/decorapi.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

bool FindAll(void* library, DecorApi& api) {
  return Find(library, "libdecor_new", api.create) && Find(library, "libdecor_dispatch", api.dispatch) &&
         Find(library, "libdecor_decorate", api.decorate) &&
         Find(library, "libdecor_frame_unref", api.frameUnref) &&
         Find(library, "libdecor_frame_set_parent", api.setParent) &&
         Find(library, "libdecor_frame_set_title", api.setTitle) &&
         Find(library, "libdecor_frame_set_app_id", api.setAppId) &&
         Find(library, "libdecor_frame_unset_capabilities", api.unsetCapabilities) &&
         Find(library, "libdecor_frame_set_min_content_size", api.setMinContentSize) &&
         Find(library, "libdecor_frame_set_max_content_size", api.setMaxContentSize) &&
         Find(library, "libdecor_frame_map", api.map) && Find(library, "libdecor_frame_commit", api.commit) &&
         Find(library, "libdecor_state_new", api.stateNew) && Find(library, "libdecor_state_free", api.stateFree);
}

// Whether a plugin that draws title bars loads. Without one libdecor 0.1 falls back on a plugin that draws
// nothing; it looks for plugins in libdecor/plugins-1 beside its own library, and so does this.
bool PluginLoads(const DecorApi& api) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(api.create), &info) == 0 || info.dli_fname == nullptr) return false;
  std::string dir = info.dli_fname;
  dir.erase(dir.rfind('/') + 1);
  dir += "libdecor/plugins-1";
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(entries);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (!name.ends_with(".so")) continue;
    // Left open when it is a plugin: libdecor opens the same one next.
    void* plugin = dlopen((dir + '/' + entry->d_name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) continue;
    found = dlsym(plugin, "libdecor_plugin_description") != nullptr;
    if (!found) dlclose(plugin);
  }
  closedir(entries);
  return found;
}

// libdecor with a plugin, opened on first use; null when either is missing.
const DecorApi* Api() {
  static const DecorApi* const api = []() -> const DecorApi* {
    static DecorApi found{};
    // Never unloaded: its frames live as long as the connection.
    void* library = dlopen("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr || !FindAll(library, found) || !PluginLoads(found)) return nullptr;
    return &found;
  }();
  return api;
}

libdecor* gContext = nullptr;

// libdecor reports a compositor it cannot decorate for as the connection's end.
void OnError(libdecor* /*context*/, libdecor_error /*error*/, const char* /*message*/) { TheClient().lost = true; }

libdecor_interface kInterface{OnError, {}};

// The content keeps Tamblo's own size whatever the compositor suggests, as a fixed-size window's does.
void OnConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
  auto* window = static_cast<Window*>(data);
  const DecorApi& api = *Api();
  libdecor_state* state = api.stateNew(window->width, window->height);
  api.commit(frame, state, configuration);
  api.stateFree(state);
  window->configured = true;
  widgets::InputConfigured(IdOf(*window));
}

void OnClose(libdecor_frame* /*frame*/, void* data) { widgets::InputCloseRequest(IdOf(*static_cast<Window*>(data))); }

void OnCommit(libdecor_frame* /*frame*/, void* data) { wl_surface_commit(static_cast<Window*>(data)->surface); }

void OnDismissPopup(libdecor_frame* /*frame*/, const char* /*seat*/, void* /*data*/) {}

libdecor_frame_interface kFrameInterface{OnConfigure, OnClose, OnCommit, OnDismissPopup, {}};

}  // namespace

bool CanDecorate() { return Api() != nullptr; }

bool StartDecorations() {
  if (gContext != nullptr || Api() == nullptr) return gContext != nullptr;
  const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR");
  if (dir == nullptr) {
    gContext = Api()->create(TheClient().display, &kInterface);
    return gContext != nullptr;
  }
  // libdecor would load every library in the folder this names, the working directory's when it is relative; hidden
  // while libdecor starts, it loads only the plugins installed beside it, as Tamblo's own lookup does. The variable
  // is put back for the program started, and changed only once no other thread may read the environment.
  const std::string kept = dir;
  widgets::AwaitFontSetup();
  unsetenv("LIBDECOR_PLUGIN_DIR");
  gContext = Api()->create(TheClient().display, &kInterface);
  setenv("LIBDECOR_PLUGIN_DIR", kept.c_str(), 1);
  return gContext != nullptr;
}

bool Decorating() { return gContext != nullptr; }

bool DispatchDecorations() {
  // Its result also counts a poll() cut short by a signal as a failure, so the connection's own state decides.
  if (gContext != nullptr) Api()->dispatch(gContext, 0);
  return wl_display_get_error(TheClient().display) == 0;
}

void Decorate(Window& window, const char* title) {
  const DecorApi& api = *Api();
  window.frame = api.decorate(gContext, window.surface, &kFrameInterface, &window);
  api.setTitle(window.frame, title);
  api.setAppId(window.frame, "tamblo");
  // Equal bounds and no resizing keep the window's size; the title bar offers no maximize then.
  api.setMinContentSize(window.frame, window.width, window.height);
  api.setMaxContentSize(window.frame, window.width, window.height);
  api.unsetCapabilities(window.frame, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE |
                                                                         LIBDECOR_ACTION_FULLSCREEN));
}

void MapDecorated(const Window& window) { Api()->map(window.frame); }

void SetDecoratedParent(const Window& child, const Window& parent) { Api()->setParent(child.frame, parent.frame); }

void Undecorate(Window& window) {
  Api()->frameUnref(window.frame);
  window.frame = nullptr;
}

}  // namespace tamblo::wayland
