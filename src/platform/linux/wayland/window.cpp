// Tamblo's top-level windows: an xdg-shell toplevel of fixed size with a title bar the compositor draws, or one
// libdecor makes and draws a title bar for, painted into a shared-memory buffer made for each frame.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// A frame's buffer: its memory stays mapped until the compositor lets go of it.
struct Frame {
  void* data;
  std::size_t size;
};

void OnRelease(void* data, wl_buffer* buffer) {
  auto* frame = static_cast<Frame*>(data);
  munmap(frame->data, frame->size);
  delete frame;
  wl_buffer_destroy(buffer);
}

const wl_buffer_listener kBufferListener{OnRelease};

constexpr int kConfigureWaitMs = 5000;
const Window* gMapping = nullptr;  // the window MapWindow waits for

// The window's buffer scale follows the densest output it is on, so its text is sharp there.
void Rescale(Window& window) {
  int scale = 1;
  for (const Output& output : TheClient().outputs) {
    for (const wl_output* on : window.on) {
      if (on == output.output && output.scale > scale) scale = output.scale;
    }
  }
  if (scale == window.scale) return;
  window.scale = scale;
  if (window.viewport == nullptr) widgets::InputScale(IdOf(window));
}

void OnSurfaceEnter(void* data, wl_surface* /*surface*/, wl_output* output) {
  auto* window = static_cast<Window*>(data);
  window->on.push_back(output);
  Rescale(*window);
}

void OnSurfaceLeave(void* data, wl_surface* /*surface*/, wl_output* output) {
  auto* window = static_cast<Window*>(data);
  std::erase(window->on, output);
  Rescale(*window);
}

const wl_surface_listener kWlSurfaceListener{OnSurfaceEnter, OnSurfaceLeave};

void OnGeometry(void* /*data*/, wl_output* /*output*/, std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*mmW*/,
                std::int32_t /*mmH*/, std::int32_t /*subpixel*/, const char* /*make*/, const char* /*model*/,
                std::int32_t /*transform*/) {}

void OnMode(void* /*data*/, wl_output* /*output*/, std::uint32_t /*flags*/, std::int32_t /*width*/,
            std::int32_t /*height*/, std::int32_t /*refresh*/) {}

void OnDone(void* /*data*/, wl_output* /*output*/) {
  Client& c = TheClient();
  Rescale(c.query);
  Rescale(c.failure);
}

// libwayland fixes a listener's parameter types.
// cppcheck-suppress constParameter
void OnScale(void* /*data*/, wl_output* output, std::int32_t factor) {
  for (Output& known : TheClient().outputs) {
    if (known.output == output) known.scale = factor < 1 ? 1 : factor;
  }
}

const wl_output_listener kOutputListener{OnGeometry, OnMode, OnDone, OnScale, nullptr, nullptr};

void OnSurfaceConfigure(void* data, xdg_surface* xdg, std::uint32_t serial) {
  auto* window = static_cast<Window*>(data);
  xdg_surface_ack_configure(xdg, serial);
  window->configured = true;
  widgets::InputConfigured(IdOf(*window));
}

const xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

// The size is Tamblo's own whatever the compositor suggests, as a fixed-size window's is.
void OnToplevelConfigure(void* /*data*/, xdg_toplevel* /*toplevel*/, std::int32_t /*width*/,
                         std::int32_t /*height*/, wl_array* /*states*/) {}

void OnClose(void* data, xdg_toplevel* /*toplevel*/) { widgets::InputCloseRequest(IdOf(*static_cast<Window*>(data))); }

const xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnClose, nullptr, nullptr};

void OnPreferredScale(void* data, wp_fractional_scale_v1* /*fractional*/, std::uint32_t scale) {
  auto* window = static_cast<Window*>(data);
  const int preferred = scale < 1 ? 120 : static_cast<int>(scale);
  if (preferred == window->preferred) return;
  window->preferred = preferred;
  widgets::InputScale(IdOf(*window));
}

const wp_fractional_scale_v1_listener kFractionalListener{OnPreferredScale};

// The buffer's side for a logical side at the window's scale: rounded, as the compositor rounds the viewport's.
int BufferSide(const Window& window, int logical) {
  if (window.viewport == nullptr) return logical * window.scale;
  return (logical * window.preferred + 60) / 120;
}

// The toplevel as xdg-shell makes it, with the compositor's title bar where it offers one.
void CreateToplevel(Window& window, const char* title) {
  Client& c = TheClient();
  window.xdg = xdg_wm_base_get_xdg_surface(c.wmBase, window.surface);
  xdg_surface_add_listener(window.xdg, &kSurfaceListener, &window);
  window.toplevel = xdg_surface_get_toplevel(window.xdg);
  xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
  xdg_toplevel_set_title(window.toplevel, title);
  xdg_toplevel_set_app_id(window.toplevel, "tamblo");
  // Equal bounds make the window fixed, and tiling compositors float it.
  xdg_toplevel_set_min_size(window.toplevel, window.width, window.height);
  xdg_toplevel_set_max_size(window.toplevel, window.width, window.height);
  if (c.decorations != nullptr) {
    window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(c.decorations, window.toplevel);
    zxdg_toplevel_decoration_v1_set_mode(window.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
}

// Makes the window's surface and toplevel, unmapped, with its title and fixed size.
void Create(Window& window, const char* title, int width, int height) {
  Client& c = TheClient();
  window.width = width;
  window.height = height;
  window.surface = wl_compositor_create_surface(c.compositor);
  wl_surface_add_listener(window.surface, &kWlSurfaceListener, &window);
  if (c.decorations == nullptr && Decorating()) {
    Decorate(window, title);
  } else {
    CreateToplevel(window, title);
  }
  // With both, the buffer is drawn at the compositor's fractional scale and shown at the logical size; without,
  // the integer scale of the outputs serves.
  if (c.viewporter != nullptr && c.fractionalScale != nullptr) {
    window.viewport = wp_viewporter_get_viewport(c.viewporter, window.surface);
    window.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScale, window.surface);
    wp_fractional_scale_v1_add_listener(window.fractional, &kFractionalListener, &window);
    window.preferred = 120;
  }
}

// Shows a drawn buffer at the window's logical size: through the viewport at a fractional scale, else at the
// integer one.
void Present(Window& window, wl_buffer* buffer) {
  if (window.viewport != nullptr) {
    wl_surface_set_buffer_scale(window.surface, 1);
    wp_viewport_set_destination(window.viewport, window.width, window.height);
  } else {
    wl_surface_set_buffer_scale(window.surface, window.scale);
  }
  wl_surface_attach(window.surface, buffer, 0, 0);
  wl_surface_damage(window.surface, 0, 0, window.width, window.height);
  wl_surface_commit(window.surface);
}

bool Flushed() { return wl_display_flush(TheClient().display) >= 0 || errno == EAGAIN; }

}  // namespace

Window* WindowOf(WindowId id) {
  Client& c = TheClient();
  if (id == WindowId::Query) return &c.query;
  return id == WindowId::Failure ? &c.failure : nullptr;
}

WindowId IdOf(const Window& window) { return &window == &TheClient().query ? WindowId::Query : WindowId::Failure; }

WindowId IdOf(const wl_surface* surface) {
  const Client& c = TheClient();
  if (surface == nullptr) return WindowId::None;
  if (surface == c.query.surface) return WindowId::Query;
  return surface == c.failure.surface ? WindowId::Failure : WindowId::None;
}

bool CreateWindow(WindowId id, const char* title, int width, int height, WindowId parent) {
  Window* window = WindowOf(id);
  if (window == nullptr) return false;
  if (window->surface != nullptr) return !TheClient().lost;
  Create(*window, title, width, height);
  const Window* above = WindowOf(parent);
  if (above != nullptr && above->frame != nullptr && window->frame != nullptr) {
    SetDecoratedParent(*window, *above);
  } else if (above != nullptr && above->toplevel != nullptr && above->configured) {
    xdg_toplevel_set_parent(window->toplevel, above->toplevel);
  }
  return Flushed();
}

void DestroyWindow(Window& window) {
  if (window.frame != nullptr) Undecorate(window);
  if (window.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(window.decoration);
  if (window.toplevel != nullptr) xdg_toplevel_destroy(window.toplevel);
  if (window.xdg != nullptr) xdg_surface_destroy(window.xdg);
  if (window.fractional != nullptr) wp_fractional_scale_v1_destroy(window.fractional);
  if (window.viewport != nullptr) wp_viewport_destroy(window.viewport);
  wl_surface_destroy(window.surface);
  window = Window{};
}

void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, version < 3 ? version : 3));
  TheClient().outputs.push_back({output, 1});
  wl_output_add_listener(output, &kOutputListener, nullptr);
}

double ScaleOf(WindowId id) {
  const Window* window = WindowOf(id);
  if (window == nullptr) return 1;
  if (window->viewport != nullptr) return window->preferred / 120.0;
  return window->scale;
}

bool MapWindow(WindowId id) {
  Client& c = TheClient();
  Window& window = *WindowOf(id);
  // A commit without a buffer asks for the first configure, which draws the window.
  if (window.frame != nullptr) {
    MapDecorated(window);
  } else {
    wl_surface_commit(window.surface);
  }
  // A compositor that never configures the window is as good as lost: Tamblo ends as it does then.
  gMapping = &window;
  if (!WaitFor([] { return gMapping->configured; }, kConfigureWaitMs)) c.lost = true;
  gMapping = nullptr;
  return !c.lost;
}

void UnmapWindow(WindowId id) {
  Window& window = *WindowOf(id);
  // libdecor has no unmapping: its frame goes.
  if (window.frame != nullptr) {
    DestroyWindow(window);
  } else {
    wl_surface_attach(window.surface, nullptr, 0, 0);
    wl_surface_commit(window.surface);
    window.configured = false;
  }
  wl_display_flush(TheClient().display);
}

bool Redraw(WindowId id) {
  Client& c = TheClient();
  Window& window = *WindowOf(id);
  if (!window.configured || c.lost) return false;
  const int width = BufferSide(window, window.width);
  const int height = BufferSide(window, window.height);
  const int stride = width * 4;
  const auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("tamblo", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer, &kBufferListener, new Frame{data, size});

  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<std::uint32_t*>(data),
                                                   stride);
  widgets::PaintWindow(id, image, ScaleOf(id));
  pixman_image_unref(image);
  Present(window, buffer);
  return true;
}

}  // namespace tamblo::wayland
