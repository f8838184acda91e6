// The part of libdecor 0.1's interface Tamblo uses, declared again here: libdecor is opened at run time, only on a
// compositor that draws no title bars, so neither the build nor sway and KDE users need it.
#pragma once

#include <wayland-client.h>

extern "C" {

struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;
struct libdecor_state;

enum libdecor_error {
  LIBDECOR_ERROR_COMPOSITOR_INCOMPATIBLE,
  LIBDECOR_ERROR_INVALID_FRAME_CONFIGURATION,
};

enum libdecor_capabilities {
  LIBDECOR_ACTION_MOVE = 1 << 0,
  LIBDECOR_ACTION_RESIZE = 1 << 1,
  LIBDECOR_ACTION_MINIMIZE = 1 << 2,
  LIBDECOR_ACTION_FULLSCREEN = 1 << 3,
  LIBDECOR_ACTION_CLOSE = 1 << 4,
};

struct libdecor_interface {
  void (*error)(libdecor* context, libdecor_error error, const char* message);
  void (*reserved[10])();
};

struct libdecor_frame_interface {
  void (*configure)(libdecor_frame* frame, libdecor_configuration* configuration, void* user_data);
  void (*close)(libdecor_frame* frame, void* user_data);
  void (*commit)(libdecor_frame* frame, void* user_data);
  void (*dismiss_popup)(libdecor_frame* frame, const char* seat_name, void* user_data);
  void (*reserved[10])();
};

}  // extern "C"

namespace tamblo::wayland {

// libdecor's functions, as dlsym finds them in libdecor-0.so.0.
struct DecorApi {
  libdecor* (*create)(wl_display* display, libdecor_interface* iface);
  int (*dispatch)(libdecor* context, int timeout);
  libdecor_frame* (*decorate)(libdecor* context, wl_surface* surface, libdecor_frame_interface* iface, void* data);
  void (*frameUnref)(libdecor_frame* frame);
  void (*setParent)(libdecor_frame* frame, libdecor_frame* parent);
  void (*setTitle)(libdecor_frame* frame, const char* title);
  void (*setAppId)(libdecor_frame* frame, const char* appId);
  void (*unsetCapabilities)(libdecor_frame* frame, libdecor_capabilities capabilities);
  void (*setMinContentSize)(libdecor_frame* frame, int width, int height);
  void (*setMaxContentSize)(libdecor_frame* frame, int width, int height);
  void (*map)(libdecor_frame* frame);
  void (*commit)(libdecor_frame* frame, libdecor_state* state, libdecor_configuration* configuration);
  libdecor_state* (*stateNew)(int width, int height);
  void (*stateFree)(libdecor_state* state);
};

}  // namespace tamblo::wayland
