// wl_compositor with its surfaces and regions, wl_subcompositor and the one wl_output: a surface keeps a copy of
// each buffer it commits and gives the buffer back at once, and frame callbacks are answered on the commit.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-server.h>

#include "testcomp.h"

// Keeps one Surface per wl_surface. Attach records a pending buffer guarded by a destroy listener,
// and SurfaceCommit applies the pending state. It copies the shm pixels, releases the buffer at
// once, enters the output, answers every queued frame callback, and then calls the role's
// committed hook with whether an attach was pending. Roles come from shell.c (xdg_surface) or from
// here (wl_subsurface, with no hooks). SurfaceGone tells the role and the seat before freeing.
// Outputs are listed in comp.outputs for the enter events, and WriteShot writes a surface's last
// pixels as a PPM file.
static void ClearPending(struct Surface* s) {
  if (s->pending_buffer != NULL) wl_list_remove(&s->pending_buffer_gone.link);
  s->pending_buffer = NULL;
  s->pending_attached = false;
}

static void OnPendingBufferGone(struct wl_listener* listener, void* data) {
  (void)data;
  // The buffer went away between attach and commit; pending_attached stays true, so the next
  // commit behaves like an attach of NULL and clears the pixels.
  struct Surface* s = wl_container_of(listener, s, pending_buffer_gone);
  wl_list_remove(&listener->link);
  s->pending_buffer = NULL;
}

static void SurfaceDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void SurfaceAttach(struct wl_client* client, struct wl_resource* resource, struct wl_resource* buffer,
                          int32_t x, int32_t y) {
  (void)client;
  (void)x;
  (void)y;
  struct Surface* s = SurfaceOf(resource);
  // Clearing first unlinks the one listener, so attaching twice never links it twice; the x and y
  // offsets are not used.
  ClearPending(s);
  s->pending_attached = true;
  s->pending_buffer = buffer;
  // A NULL attach still counts as an attach, and its commit unmaps the surface.
  if (buffer != NULL) wl_resource_add_destroy_listener(buffer, &s->pending_buffer_gone);
}

static void SurfaceDamage(struct wl_client* client, struct wl_resource* resource, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
  (void)client;
  (void)resource;
  (void)x;
  (void)y;
  (void)width;
  (void)height;
}

static void UnlinkCallback(struct wl_resource* resource) { wl_list_remove(wl_resource_get_link(resource)); }

static void SurfaceFrame(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct Surface* s = SurfaceOf(resource);
  struct wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
  if (callback == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  // The destructor unlinks the callback from its surface's list, so a callback the client destroys
  // early is never answered.
  wl_resource_set_implementation(callback, NULL, NULL, UnlinkCallback);
  // Callbacks wait here until the next commit.
  wl_list_insert(s->frames.prev, wl_resource_get_link(callback));
}

static void SurfaceRegion(struct wl_client* client, struct wl_resource* resource, struct wl_resource* region) {
  (void)client;
  (void)resource;
  (void)region;
}

// Copies a shared-memory buffer's pixels; false, with the client's error raised, for a buffer it cannot read.
static bool CopyBuffer(struct Surface* s, struct wl_resource* buffer) {
  struct wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  if (shm == NULL) {
    // Errors are raised on the wl_surface with the invalid_size code, and the previous pixels stay
    // as they were.
    wl_resource_post_error(s->resource, WL_SURFACE_ERROR_INVALID_SIZE, "only wl_shm buffers are offered");
    return false;
  }
  const uint32_t format = wl_shm_buffer_get_format(shm);
  if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888) {
    wl_resource_post_error(s->resource, WL_SURFACE_ERROR_INVALID_SIZE, "only 32-bit RGB buffers are offered");
    return false;
  }
  const int width = wl_shm_buffer_get_width(shm);
  const int height = wl_shm_buffer_get_height(shm);
  const int stride = wl_shm_buffer_get_stride(shm);
  // The extra 4 bytes keep the size nonzero for a buffer with zero width or height.
  uint32_t* pixels = malloc((size_t)width * (size_t)height * 4u + 4u);
  if (pixels == NULL) abort();
  wl_shm_buffer_begin_access(shm);
  const char* data = wl_shm_buffer_get_data(shm);
  for (int row = 0; row < height; ++row) {
    // Each row copies width*4 bytes and skips the stride padding: width 10 with stride 48 copies
    // 40 bytes and skips 8.
    memcpy(pixels + (size_t)row * (size_t)width, data + (size_t)row * (size_t)stride, (size_t)width * 4u);
  }
  wl_shm_buffer_end_access(shm);
  free(s->pixels);
  s->pixels = pixels;
  s->width = width;
  s->height = height;
  return true;
}

// The one output, entered by a surface once it first shows.
static void EnterOutput(struct Surface* s) {
  // Entered only once per surface, and only through outputs its own client has already bound.
  if (s->entered_output) return;
  s->entered_output = true;
  struct wl_resource* output = NULL;
  wl_resource_for_each(output, &comp.outputs) {
    if (wl_resource_get_client(output) == wl_resource_get_client(s->resource)) {
      wl_surface_send_enter(s->resource, output);
    }
  }
}

static void SurfaceCommit(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  struct Surface* s = SurfaceOf(resource);
  const bool attached = s->pending_attached;
  struct wl_resource* buffer = s->pending_buffer;
  // The pending state is cleared before the copy, so its destroy listener is off the buffer before
  // the release.
  ClearPending(s);
  // The scale applies on every commit, with or without an attach.
  s->scale = s->pending_scale;
  if (attached && buffer != NULL) {
    // On failure the client already has a protocol error, so its frame callbacks and its role hook
    // are skipped.
    if (!CopyBuffer(s, buffer)) return;
    // The pixels are already copied, so the buffer goes straight back to the client.
    wl_buffer_send_release(buffer);
    EnterOutput(s);
  } else if (attached) {
    free(s->pixels);
    s->pixels = NULL;
    s->width = s->height = 0;
  }
  struct wl_resource* callback = NULL;
  struct wl_resource* next = NULL;
  // The safe iteration is needed because destroying a callback unlinks it from this list.
  wl_resource_for_each_safe(callback, next, &s->frames) {
    wl_callback_send_done(callback, NowMs());
    wl_resource_destroy(callback);
  }
  // The hook runs last so the role sees this commit's pixels and size.
  if (s->role != NULL && s->role->committed != NULL) s->role->committed(s, attached);
}

static void SurfaceTransform(struct wl_client* client, struct wl_resource* resource, int32_t transform) {
  (void)client;
  (void)resource;
  (void)transform;
}

static void SurfaceScale(struct wl_client* client, struct wl_resource* resource, int32_t scale) {
  (void)client;
  // A scale below 1 is a protocol error, and the last valid scale stays pending.
  if (scale < 1) {
    wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SCALE, "buffer scale %d", scale);
    return;
  }
  SurfaceOf(resource)->pending_scale = scale;
}

static const struct wl_surface_interface kSurface = {
    .destroy = SurfaceDestroy,
    .attach = SurfaceAttach,
    .damage = SurfaceDamage,
    .frame = SurfaceFrame,
    .set_opaque_region = SurfaceRegion,
    .set_input_region = SurfaceRegion,
    .commit = SurfaceCommit,
    .set_buffer_transform = SurfaceTransform,
    .set_buffer_scale = SurfaceScale,
    .damage_buffer = SurfaceDamage,
};

static void SurfaceGone(struct wl_resource* resource) {
  struct Surface* s = SurfaceOf(resource);
  // The role is told first, then the seat drops focus, so nothing keeps a pointer to the Surface
  // once it is freed.
  if (s->role != NULL && s->role->surface_gone != NULL) s->role->surface_gone(s);
  SeatForget(s);
  ClearPending(s);
  struct wl_resource* callback = NULL;
  struct wl_resource* next = NULL;
  // Destroying each callback unlinks it through UnlinkCallback.
  wl_resource_for_each_safe(callback, next, &s->frames) {
    wl_resource_destroy(callback);
  }
  free(s->pixels);
  free(s);
}

struct Surface* SurfaceOf(struct wl_resource* resource) {
  // A NULL resource, as for a cursor cleared to no surface, gives NULL.
  return resource == NULL ? NULL : wl_resource_get_user_data(resource);
}

static void CreateSurface(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  struct Surface* s = calloc(1, sizeof *s);
  if (s == NULL) abort();
  s->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
  if (s->resource == NULL) {
    free(s);
    wl_client_post_no_memory(client);
    return;
  }
  s->pending_buffer_gone.notify = OnPendingBufferGone;
  // Scale starts at 1 for both the current and the pending value.
  s->pending_scale = s->scale = 1;
  wl_list_init(&s->frames);
  wl_resource_set_implementation(s->resource, &kSurface, s, SurfaceGone);
}

static void CreateRegion(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  MakeStub(client, &wl_region_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static const struct wl_compositor_interface kCompositor = {CreateSurface, CreateRegion};

static void BindCompositor(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kCompositor, NULL, NULL);
}

// No hooks: subsurface commits reach no role code, and the role stays on the surface for good.
static const struct Role kSubsurfaceRole = {"wl_subsurface", NULL, NULL};

static void SubcompositorDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void GetSubsurface(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                          struct wl_resource* surface, struct wl_resource* parent) {
  struct Surface* s = SurfaceOf(surface);
  // A surface cannot be its own parent or take this role over another one; the parent is not
  // checked beyond that.
  if (surface == parent || (s->role != NULL && s->role != &kSubsurfaceRole)) {
    wl_resource_post_error(resource, WL_SUBCOMPOSITOR_ERROR_BAD_SURFACE, "the surface cannot be a subsurface");
    return;
  }
  s->role = &kSubsurfaceRole;
  // The wl_subsurface object is created at version 1 whatever the global's version.
  MakeStub(client, &wl_subsurface_interface, 1, id);
}

static const struct wl_subcompositor_interface kSubcompositor = {SubcompositorDestroy, GetSubsurface};

static void BindSubcompositor(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_subcompositor_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kSubcompositor, NULL, NULL);
}

static void OutputRelease(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct wl_output_interface kOutput = {OutputRelease};

static void BindOutput(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource = wl_resource_create(client, &wl_output_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kOutput, NULL, NULL);
  ListResource(&comp.outputs, resource);
  // 300 by 200 mm physical size and a 1920x1080 mode at 60000 mHz, all fixed.
  wl_output_send_geometry(resource, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "tamblo", "testcomp",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, 1920, 1080, 60000);
  // The scale and done events exist only from version 2; older outputs get geometry and mode
  // alone.
  if (version >= 2) {
    wl_output_send_scale(resource, comp.options.output_scale);
    wl_output_send_done(resource);
  }
}

// Writes a binary PPM (P6) of the surface's last committed pixels, and returns false if none are
// held or the file fails to open or close.
bool WriteShot(const struct Surface* surface, const char* path) {
  if (surface->pixels == NULL) return false;
  FILE* out = fopen(path, "wb");
  if (out == NULL) return false;
  fprintf(out, "P6\n%d %d\n255\n", surface->width, surface->height);
  const size_t count = (size_t)surface->width * (size_t)surface->height;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = surface->pixels[i];
    // Bits 16–23, 8–15 and 0–7 give red, green and blue, and the top byte is dropped: 0x00FF8000
    // is written as FF 80 00.
    const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
    fwrite(rgb, 1, sizeof rgb, out);
  }
  return fclose(out) == 0;
}

void SurfaceInit(void) {
  // wl_compositor is offered at version 4 and wl_output at version 3; the subcompositor can be
  // turned off with --no-subcompositor.
  wl_global_create(comp.display, &wl_compositor_interface, 4, NULL, BindCompositor);
  if (!comp.options.no_subcompositor) {
    wl_global_create(comp.display, &wl_subcompositor_interface, 1, NULL, BindSubcompositor);
  }
  wl_global_create(comp.display, &wl_output_interface, 3, NULL, BindOutput);
}
