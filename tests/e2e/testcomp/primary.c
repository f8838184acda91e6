// The primary selection (zwp_primary_selection_device_manager_v1): the compositor's own, offered as UTF-8 text to the
// client with the keyboard focus and written into a reader's fd at once; a client's own is noted, kept to be read
// (sourceread.c), and cancelled when the compositor takes the primary selection back.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wayland-server.h>

#include "primary-selection-unstable-v1-server-protocol.h"
#include "testcomp.h"

// Serves the primary selection at version 1, with devices kept per client in prim.devices and
// offers in prim.offers. PrimarySet stores the compositor's bytes, cancels any client source, and
// turns every earlier offer dead by clearing its user data. It then sends a fresh offer to the
// focused client, and PrimaryFocus does the same for any given client. SetSelection from a client
// keeps that source plus one destroy listener, and PrimaryClientSource hands it out for reading.
// Only one client source is held at a time, so the embedded listener must be unlinked before it is
// reused.
static const char kMime[] = "text/plain;charset=utf-8";

static struct {
  struct wl_list devices;
  struct wl_list offers;  // the offers made; those of an older selection have no user data and serve nothing
  // False until the first PrimarySet; until then devices are told there is no selection.
  bool set;
  // Allocated with one spare byte, so a zero-length selection still gets a non-NULL block.
  char* bytes;
  size_t size;
  struct wl_resource* client_source;
  // A single embedded listener, valid only while client_source is non-NULL.
  struct wl_listener client_source_gone;
} prim;

// The text is a test's short line: a fresh pipe takes it whole, so no reader is waited for.
static void Receive(struct wl_client* client, struct wl_resource* resource, const char* mime, int32_t fd) {
  (void)client;
  // The requested type is reported even when nothing is written.
  char* hex = HexOf(mime);
  Emit("primary-receive %s", hex);
  free(hex);
  if (prim.set && wl_resource_get_user_data(resource) != NULL && strcmp(mime, kMime) == 0) {
    // Non-blocking, so a pipe that is already full ends the loop instead of stalling the
    // compositor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t done = 0;
    while (done < prim.size) {
      const ssize_t n = write(fd, prim.bytes + done, prim.size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += (size_t)n;
    }
  }
  // The descriptor is always closed, which gives the reader its end of file.
  close(fd);
}

static void OfferDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct zwp_primary_selection_offer_v1_interface kOffer = {Receive, OfferDestroy};

static void SendSelection(struct wl_resource* device) {
  if (!prim.set) {
    zwp_primary_selection_device_v1_send_selection(device, NULL);
    return;
  }
  // New id 0 makes a server-created object, at the device's version.
  struct wl_resource* offer = wl_resource_create(wl_resource_get_client(device),
                                                 &zwp_primary_selection_offer_v1_interface,
                                                 wl_resource_get_version(device), 0);
  if (offer == NULL) return;
  // The implementation is set before ListResource, which installs the unlinking destructor; the
  // other order would lose it.
  wl_resource_set_implementation(offer, &kOffer, &prim, NULL);
  ListResource(&prim.offers, offer);
  // The offer is introduced, then its type, then it is made the selection, as the protocol orders
  // them.
  zwp_primary_selection_device_v1_send_data_offer(device, offer);
  zwp_primary_selection_offer_v1_send_offer(offer, kMime);
  zwp_primary_selection_device_v1_send_selection(device, offer);
}

void PrimaryFocus(const struct wl_client* client) {
  struct wl_resource* device = NULL;
  wl_resource_for_each(device, &prim.devices) {
    if (wl_resource_get_client(device) == client) SendSelection(device);
  }
}

static void ForgetClientSource(void) {
  if (prim.client_source == NULL) return;
  wl_list_remove(&prim.client_source_gone.link);
  prim.client_source = NULL;
}

struct wl_resource* PrimaryClientSource(void) { return prim.client_source; }

void PrimarySet(const char* bytes, size_t size) {
  // The cancel goes out before ForgetClientSource clears the pointer it needs.
  if (prim.client_source != NULL) zwp_primary_selection_source_v1_send_cancelled(prim.client_source);
  ForgetClientSource();
  free(prim.bytes);
  prim.bytes = malloc(size + 1);
  if (prim.bytes == NULL) abort();
  memcpy(prim.bytes, bytes, size);
  prim.size = size;
  prim.set = true;
  struct wl_resource* offer = NULL;
  // Every existing offer loses its user data, so Receive on an old offer writes nothing.
  wl_resource_for_each(offer, &prim.offers) {
    wl_resource_set_user_data(offer, NULL);
  }
  if (comp.keyboard_focus != NULL) PrimaryFocus(wl_resource_get_client(comp.keyboard_focus->resource));
}

static void OnClientSourceGone(struct wl_listener* listener, void* data) {
  (void)listener;
  (void)data;
  ForgetClientSource();
}

static void SetSelection(struct wl_client* client, struct wl_resource* resource, struct wl_resource* source,
                         uint32_t serial) {
  (void)client;
  (void)resource;
  Emit("client-primary %u", serial);
  // Setting the same source again sends no cancel.
  if (prim.client_source != NULL && prim.client_source != source) {
    zwp_primary_selection_source_v1_send_cancelled(prim.client_source);
  }
  // Unlinking first lets the same listener be added to the new source without being linked twice.
  ForgetClientSource();
  if (source == NULL) return;
  prim.client_source = source;
  prim.client_source_gone.notify = OnClientSourceGone;
  wl_resource_add_destroy_listener(source, &prim.client_source_gone);
}

static void DeviceDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct zwp_primary_selection_device_v1_interface kDevice = {SetSelection, DeviceDestroy};

// The source's own requests are not handled: its offer calls are ignored and destroy frees it.
static void CreateSource(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
  MakeStub(client, &zwp_primary_selection_source_v1_interface, (uint32_t)wl_resource_get_version(resource), id);
}

static void GetDevice(struct wl_client* client, struct wl_resource* resource, uint32_t id, struct wl_resource* seat) {
  (void)seat;
  struct wl_resource* device = wl_resource_create(client, &zwp_primary_selection_device_v1_interface,
                                                  wl_resource_get_version(resource), id);
  if (device == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(device, &kDevice, NULL, NULL);
  ListResource(&prim.devices, device);
  // A new device gets the selection at once only if its client holds keyboard focus.
  if (comp.keyboard_focus != NULL && wl_resource_get_client(comp.keyboard_focus->resource) == client) {
    SendSelection(device);
  }
}

static void ManagerDestroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct zwp_primary_selection_device_manager_v1_interface kManager = {CreateSource, GetDevice,
                                                                                   ManagerDestroy};

static void BindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* resource =
      wl_resource_create(client, &zwp_primary_selection_device_manager_v1_interface, (int)version, id);
  if (resource == NULL) return;
  wl_resource_set_implementation(resource, &kManager, NULL, NULL);
}

void PrimaryInit(void) {
  // The lists are set up even when the global is disabled, so PrimarySet and PrimaryFocus walk
  // empty lists.
  wl_list_init(&prim.devices);
  wl_list_init(&prim.offers);
  if (comp.options.no_primary_selection) return;
  wl_global_create(comp.display, &zwp_primary_selection_device_manager_v1_interface, 1, NULL, BindManager);
}
