// xdg-decoration: the compositor draws the title bar, or says it would, whatever mode a client asks for.
#include <stdlib.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

static void Destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

// Answers a mode request with server-side decorations, followed by a configure once the toplevel has had its first.
static void Answer(struct wl_resource* resource) {
  // The user data is the toplevel, or NULL once DecorationToplevelGone has run. After that, mode
  // requests are reported but not answered.
  struct Toplevel* t = wl_resource_get_user_data(resource);
  if (t == NULL) return;
  zxdg_toplevel_decoration_v1_send_configure(resource, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  // A configure follows only once the toplevel has had its first one, so a decoration request made
  // before then does not send an early configure. never_configure suppresses it entirely.
  if (t->xdg != NULL && t->xdg->sent_any && !comp.options.never_configure) SendConfigure(t);
}

static void SetMode(struct wl_client* client, struct wl_resource* resource, uint32_t mode) {
  (void)client;
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  // The requested mode is reported as asked, but the answer is always server-side. The id is 0
  // once the toplevel is gone.
  Emit("decoration %u %u", t != NULL ? t->id : 0u, mode);
  Answer(resource);
}

static void UnsetMode(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  const struct Toplevel* t = wl_resource_get_user_data(resource);
  // A mode of 0 in the report stands for unset_mode, since the protocol's modes start at 1.
  Emit("decoration %u 0", t != NULL ? t->id : 0u);
  Answer(resource);
}

static const struct zxdg_toplevel_decoration_v1_interface kDecoration = {Destroy, SetMode, UnsetMode};

// Clearing the back pointer lets a new decoration object be made for the same toplevel afterwards.
static void DecorationGone(struct wl_resource* resource) {
  struct Toplevel* t = wl_resource_get_user_data(resource);
  if (t != NULL) t->decoration = NULL;
}

// Called when the toplevel goes away. It severs the link from both sides, so neither the toplevel
// nor the decoration keeps a stale pointer.
void DecorationToplevelGone(struct Toplevel* toplevel) {
  if (toplevel->decoration != NULL) wl_resource_set_user_data(toplevel->decoration, NULL);
  toplevel->decoration = NULL;
}

static void GetDecoration(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                          struct wl_resource* toplevel) {
  struct Toplevel* t = wl_resource_get_user_data(toplevel);
  // Only one decoration object is allowed per toplevel.
  if (t->decoration != NULL) {
    wl_resource_post_error(resource, ZXDG_TOPLEVEL_DECORATION_V1_ERROR_ALREADY_CONSTRUCTED,
                           "the toplevel has a decoration object already");
    return;
  }
  // The protocol forbids creating a decoration once a buffer is attached; a surface with pixels
  // counts as having one.
  if (t->xdg != NULL && t->xdg->surface != NULL && t->xdg->surface->pixels != NULL) {
    wl_resource_post_error(resource, ZXDG_TOPLEVEL_DECORATION_V1_ERROR_UNCONFIGURED_BUFFER,
                           "the toplevel has a buffer already");
    return;
  }
  t->decoration = wl_resource_create(client, &zxdg_toplevel_decoration_v1_interface,
                                     wl_resource_get_version(resource), id);
  if (t->decoration == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(t->decoration, &kDecoration, t, DecorationGone);
  Emit("decoration-object %u", t->id);
}

static const struct zxdg_decoration_manager_v1_interface kManager = {Destroy, GetDecoration};

static void BindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &zxdg_decoration_manager_v1_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kManager, NULL, NULL);
}

void DecorationInit(void) {
  if (comp.options.no_decoration_manager) return;
  // With no_decoration_manager the global is never created, so clients fall back to drawing their
  // own decorations.
  wl_global_create(comp.display, &zxdg_decoration_manager_v1_interface, 1, NULL, BindManager);
}
