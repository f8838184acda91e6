// The pointer's image on Wayland from the cursor theme through libwayland-cursor: the arrow, or the I-beam over the
// answer box. The theme is loaded at the first call, a pointer enter, so the first frame never waits on its files.
#include <wayland-cursor.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

constexpr int kDefaultSize = 24;  // libXcursor's and GTK's size where XCURSOR_SIZE says none

// The loaded theme and the one surface that shows its images; the theme stays null when it could not load.
struct Cursors {
  bool loaded = false;
  int scale = 1;
  wl_cursor_theme* theme = nullptr;
  wl_surface* surface = nullptr;
};

Cursors& TheCursors() {
  static Cursors cursors;
  return cursors;
}

int SizeFromEnvironment() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const long parsed = size != nullptr ? std::strtol(size, nullptr, 10) : 0;
  return parsed > 0 && parsed <= 256 ? static_cast<int>(parsed) : kDefaultSize;
}

// The images are loaded at the largest output scale, as the surface is shown on any of them.
void Load(Cursors& cursors) {
  cursors.loaded = true;
  const Client& c = TheClient();
  for (const Output& output : c.outputs) cursors.scale = output.scale > cursors.scale ? output.scale : cursors.scale;
  cursors.theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), SizeFromEnvironment() * cursors.scale, c.shm);
  if (cursors.theme != nullptr) cursors.surface = wl_compositor_create_surface(c.compositor);
}

// The first of the names the theme has; themes name the I-beam "text" after the CSS cursors, older ones "xterm".
wl_cursor* Find(wl_cursor_theme* theme, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (wl_cursor* cursor = wl_cursor_theme_get_cursor(theme, name); cursor != nullptr) return cursor;
  }
  return nullptr;
}

}  // namespace

void SetPointerShape(widgets::PointerShape shape) {
  const Client& c = TheClient();
  Cursors& cursors = TheCursors();
  if (c.pointer == nullptr) return;
  if (!cursors.loaded) Load(cursors);
  if (cursors.theme == nullptr || cursors.surface == nullptr) return;
  const wl_cursor* cursor = shape == widgets::PointerShape::Text ? Find(cursors.theme, {"text", "xterm"})
                                                                 : Find(cursors.theme, {"left_ptr", "default"});
  if (cursor == nullptr || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  const auto scale = static_cast<std::uint32_t>(cursors.scale);
  wl_surface_set_buffer_scale(cursors.surface, cursors.scale);
  wl_surface_attach(cursors.surface, buffer, 0, 0);
  wl_surface_damage_buffer(cursors.surface, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursors.surface);
  wl_pointer_set_cursor(c.pointer, c.pointerSerial, cursors.surface, static_cast<std::int32_t>(image->hotspot_x / scale),
                        static_cast<std::int32_t>(image->hotspot_y / scale));
}

}  // namespace tamblo::wayland
