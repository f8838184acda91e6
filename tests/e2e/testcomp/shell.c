// xdg-shell: xdg_wm_base and xdg_surface, whose first configure answers the first commit without a buffer unless
// --never-configure; toplevels are toplevel.c's, popups are dismissed at once.
#include <stdlib.h>
#include <string.h>

#include <wayland-server.h>

#include "testcomp.h"
#include "xdg-shell-server-protocol.h"

// Serves xdg_wm_base and xdg_surface, attaching each xdg_surface to its wl_surface through the
// role kXdgRole. surface.c calls XdgCommitted after every commit, and that hook checks configure
// acks, reports commits and unmaps, and sends the first configure. An XdgSurface ties together its
// wl_surface, its toplevel and its popup. When any of them goes, the back pointers are cleared, so
// the XdgSurface freed with its resource is never reached through a stale link. The list here
// holds every bound wl_base so PingClients can reach each client.
static struct wl_list wm_bases;  // xdg_wm_base resources, for ping

static void Destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

// Commits of an xdg_surface's wl_surface: the toplevel's events and the configure the first commit asks for.
static void XdgCommitted(struct Surface* surface, bool attached) {
  // role_data is NULL once the xdg_surface resource is gone, even though the surface keeps
  // kXdgRole.
  struct XdgSurface* x = surface->role_data;
  if (x == NULL) return;
  // A buffer before any ack is a protocol error, and no event follows it.
  if (attached && surface->pixels != NULL && !x->acked_any) {
    wl_resource_post_error(x->resource, XDG_SURFACE_ERROR_UNCONFIGURED_BUFFER, "a buffer before the first configure");
    return;
  }
  struct Toplevel* t = x->toplevel;
  if (t == NULL) return;
  // A sequence runs as follows: a first commit without a buffer emits initial-commit and sends the
  // configure; the client acks; a commit with a buffer then emits commit with the size and scale.
  // pixels already holds this commit's copy, because the hook runs after CopyBuffer.
  if (attached && surface->pixels != NULL) {
    Emit("commit %u %d %d %d", t->id, surface->width, surface->height, surface->scale);
  } else if (attached) {
    // An unmapped toplevel starts over: its next commit asks for a first configure again.
    x->initial_commit = false;
    x->acked_any = false;
    Emit("unmap %u", t->id);
    return;
  }
  if (!x->initial_commit) {
    x->initial_commit = true;
    Emit("initial-commit %u", t->id);
    // With --never-configure the client is left waiting, because nothing is ever sent.
    if (!comp.options.never_configure) SendConfigure(t);
  }
}

static void XdgSurfaceGone(struct Surface* surface) {
  struct XdgSurface* x = surface->role_data;
  if (x != NULL) x->surface = NULL;
}

static const struct Role kXdgRole = {"xdg_surface", XdgCommitted, XdgSurfaceGone};

struct Toplevel* ToplevelOfSurface(const struct Surface* surface) {
  // Any other role, or none, yields NULL, as does an xdg_surface with no toplevel.
  const struct XdgSurface* x = surface->role == &kXdgRole ? surface->role_data : NULL;
  return x != NULL ? x->toplevel : NULL;
}

static void GetToplevel(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct XdgSurface* x = wl_resource_get_user_data(resource);
  // An xdg_surface takes one role object only, toplevel or popup.
  if (x->toplevel != NULL || x->popup != NULL) {
    wl_resource_post_error(resource, XDG_SURFACE_ERROR_ALREADY_CONSTRUCTED, "the xdg_surface has a role already");
    return;
  }
  x->toplevel = CreateToplevel(client, (uint32_t)wl_resource_get_version(resource), id, x);
}

static void PopupGone(struct wl_resource* resource) {
  struct XdgSurface* x = wl_resource_get_user_data(resource);
  if (x != NULL) x->popup = NULL;
}

static void GetPopup(struct wl_client* client, struct wl_resource* resource, uint32_t id, struct wl_resource* parent,
                     struct wl_resource* positioner) {
  (void)parent;
  (void)positioner;
  struct XdgSurface* x = wl_resource_get_user_data(resource);
  if (x->toplevel != NULL || x->popup != NULL) {
    wl_resource_post_error(resource, XDG_SURFACE_ERROR_ALREADY_CONSTRUCTED, "the xdg_surface has a role already");
    return;
  }
  x->popup = MakeStub(client, &xdg_popup_interface, (uint32_t)wl_resource_get_version(resource), id);
  if (x->popup == NULL) return;
  // User data points back at the xdg_surface so PopupGone can clear the link.
  wl_resource_set_user_data(x->popup, x);
  wl_resource_set_destructor(x->popup, PopupGone);
  // The popup is dismissed as soon as it exists; it is never shown.
  xdg_popup_send_popup_done(x->popup);
}

static void SetWindowGeometry(struct wl_client* client, struct wl_resource* resource, int32_t x, int32_t y,
                              int32_t width, int32_t height) {
  (void)client;
  (void)resource;
  (void)x;
  (void)y;
  (void)width;
  (void)height;
}

static void AckConfigure(struct wl_client* client, struct wl_resource* resource, uint32_t serial) {
  (void)client;
  struct XdgSurface* x = wl_resource_get_user_data(resource);
  // Any serial from last_acked up to last_sent is accepted: with last_sent 7 and last_acked 5, the
  // serials 5, 6 and 7 pass while 4 and 8 fail. Any ack before a configure fails.
  if (!x->sent_any || serial > x->last_sent || (x->acked_any && serial < x->last_acked)) {
    wl_resource_post_error(resource, XDG_SURFACE_ERROR_INVALID_SERIAL, "ack of serial %u never sent", serial);
    return;
  }
  x->acked_any = true;
  x->last_acked = serial;
  // The toplevel id is 0 when the xdg_surface has no toplevel.
  Emit("ack %u %u", x->toplevel != NULL ? x->toplevel->id : 0u, serial);
}

static void DestroyXdgSurface(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  const struct XdgSurface* x = wl_resource_get_user_data(resource);
  // The toplevel or popup must be destroyed first.
  if (x->toplevel != NULL || x->popup != NULL) {
    wl_resource_post_error(resource, XDG_SURFACE_ERROR_DEFUNCT_ROLE_OBJECT, "the xdg_surface went before its role");
    return;
  }
  wl_resource_destroy(resource);
}

static const struct xdg_surface_interface kXdgSurface = {
    .destroy = DestroyXdgSurface,
    .get_toplevel = GetToplevel,
    .get_popup = GetPopup,
    .set_window_geometry = SetWindowGeometry,
    .ack_configure = AckConfigure,
};

// All three back links are cleared before the free, so the toplevel, the popup and the wl_surface
// never reach the freed XdgSurface.
static void XdgSurfaceResourceGone(struct wl_resource* resource) {
  struct XdgSurface* x = wl_resource_get_user_data(resource);
  if (x->toplevel != NULL) x->toplevel->xdg = NULL;
  if (x->popup != NULL) wl_resource_set_user_data(x->popup, NULL);
  if (x->surface != NULL) x->surface->role_data = NULL;
  free(x);
}

static void GetXdgSurface(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                          struct wl_resource* surface_resource) {
  struct Surface* surface = SurfaceOf(surface_resource);
  // A surface whose earlier xdg_surface is gone still has kXdgRole but NULL role_data, so it may
  // get a new xdg_surface.
  if ((surface->role != NULL && surface->role != &kXdgRole) || surface->role_data != NULL) {
    wl_resource_post_error(resource, XDG_WM_BASE_ERROR_ROLE, "the surface has another role");
    return;
  }
  struct XdgSurface* x = calloc(1, sizeof *x);
  if (x == NULL) abort();
  x->resource = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
  if (x->resource == NULL) {
    free(x);
    wl_client_post_no_memory(client);
    return;
  }
  x->surface = surface;
  surface->role = &kXdgRole;
  surface->role_data = x;
  wl_resource_set_implementation(x->resource, &kXdgSurface, x, XdgSurfaceResourceGone);
}

static void CreatePositioner(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  MakeStub(client, &xdg_positioner_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static void Pong(struct wl_client* client, struct wl_resource* resource, uint32_t serial) {
  (void)client;
  (void)resource;
  Emit("pong %u", serial);
}

static const struct xdg_wm_base_interface kWmBase = {Destroy, CreatePositioner, GetXdgSurface, Pong};

void PingClients(void) {
  struct wl_resource* base = NULL;
  wl_resource_for_each(base, &wm_bases) {
    // Each wm_base gets its own serial, and each ping is reported as its own line.
    const uint32_t serial = wl_display_next_serial(comp.display);
    xdg_wm_base_send_ping(base, serial);
    Emit("ping-sent %u", serial);
  }
}

static void BindWmBase(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &xdg_wm_base_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kWmBase, NULL, NULL);
  ListResource(&wm_bases, resource);
}

void ShellInit(void) {
  wl_list_init(&wm_bases);
  // Advertised at version 2.
  wl_global_create(comp.display, &xdg_wm_base_interface, 2, NULL, BindWmBase);
}
