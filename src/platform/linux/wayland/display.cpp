// The connection to the compositor and the globals Tamblo binds.
#include <wayland-version.h>

#include <cstring>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

void OnPing(void* /*data*/, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener{OnPing};

void OnCapabilities(void* /*data*/, wl_seat* /*seat*/, std::uint32_t caps) {
  Client& c = TheClient();
  const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  // A seat whose last keyboard or mouse goes away takes the device with it; one plugged in later is a new one.
  // Release is a request from wl_seat version 3 on; an older seat's devices are only destroyed on this side.
  const bool canRelease = wl_seat_get_version(c.seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
  if (!keyboard && c.keyboard != nullptr) {
    StopRepeat();
    if (canRelease) {
      wl_keyboard_release(c.keyboard);
    } else {
      wl_keyboard_destroy(c.keyboard);
    }
    c.keyboard = nullptr;
    widgets::InputKeyboardGone();
    c.keyboardFocused = false;
    c.keysDown.clear();
  }
  if (!pointer && c.pointer != nullptr) {
    if (canRelease) {
      wl_pointer_release(c.pointer);
    } else {
      wl_pointer_destroy(c.pointer);
    }
    c.pointer = nullptr;
    widgets::InputPointerGone();
  }
  if (keyboard && c.keyboard == nullptr) SetUpKeyboard();
  if (pointer && c.pointer == nullptr) SetUpPointer();
}

void OnSeatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

const wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

void OnGlobal(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  Client& c = TheClient();
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    c.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    c.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    c.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(c.wmBase, &kWmBaseListener, nullptr);
  } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
    c.decorations =
        Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
    c.activation = Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
    c.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
    c.fractionalScale =
        Bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (std::strcmp(interface, zwp_text_input_manager_v3_interface.name) == 0) {
    c.textInputManager =
        Bind<zwp_text_input_manager_v3>(registry, name, &zwp_text_input_manager_v3_interface, version, 1);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c.seat == nullptr) {
    c.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(c.seat, &kSeatListener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    AddOutput(registry, name, version);
  } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
    c.hasSubcompositor = true;
  } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
    c.dataManager = Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 3);
  } else if (std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name) == 0) {
    c.primaryManager = Bind<zwp_primary_selection_device_manager_v1>(
        registry, name, &zwp_primary_selection_device_manager_v1_interface, version, 1);
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

Client& TheClient() {
  static Client client;
  return client;
}

bool ConnectWayland(widgets::Driver& driver, bool needDecorations) {
  Client& c = TheClient();
  c.display = wl_display_connect(nullptr);
  if (c.display == nullptr) return false;
  c.registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(c.registry, &kRegistryListener, nullptr);
  // The first round trip lists the globals, the second the seat's devices and keymap.
  bool answered = true;
  for (int trip = 0; trip < 2 && answered; ++trip) answered = wl_display_roundtrip(c.display) >= 0;
  // Without the compositor's title bars Tamblo draws its own through libdecor, where it and a plugin load; only then
  // is libdecor opened, as it and its plugin's libraries cost megabytes. libdecor's plugins draw the bar in
  // subsurfaces, and its cairo plugin crashes on a compositor without them.
  const bool canDecorate = c.decorations == nullptr && c.hasSubcompositor && CanDecorate();
  bool suits = answered && c.compositor != nullptr && c.shm != nullptr && c.wmBase != nullptr &&
               (!needDecorations || c.decorations != nullptr || canDecorate);
  if (suits && c.decorations == nullptr) suits = (canDecorate && StartDecorations()) || !needDecorations;
  if (!suits) {
    // Disconnecting frees the proxies' memory with the connection; nothing else was made.
    wl_display_disconnect(c.display);
    c.display = nullptr;
    return false;
  }
  SetUpClipboard();
  SetUpPrimary();
  SetUpTextInput();
  driver = widgets::Driver{.name = "Wayland",
                           .version = WAYLAND_VERSION,
                           .createWindow = CreateWindow,
                           .mapWindow = MapWindow,
                           .unmapWindow = UnmapWindow,
                           .redraw = Redraw,
                           .scaleOf = ScaleOf,
                           .windowOrigin = [](WindowId /*window*/, int& /*x*/, int& /*y*/) { return false; },
                           .lost = Lost,
                           .dispatch = Dispatch,
                           .wait = Wait,
                           .readClipboard = ReadClipboard,
                           .setClipboard = SetClipboard,
                           .setPrimary = SetPrimary,
                           .readPrimary = ReadPrimary,
                           .setPointerShape = SetPointerShape,
                           .syncInputMethod = SyncTextInput,
                           .resetInputMethod = ResetTextInput,
                           .keyDecided = KeyDecided,
                           .useLaunchToken = UseLaunchToken,
                           .launchEntry = LaunchEntry};
  return true;
}

}  // namespace tamblo::wayland
