// The primary selection's reading on Wayland, where the compositor offers zwp_primary_selection_device_manager_v1:
// the offer the device names, read as UTF-8 text as the clipboard's is (ReadPasted).
#include <cstring>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

constexpr char kTextType[] = "text/plain;charset=utf-8";

// Whether an offer holds text Tamblo reads, kept with the offer until the device names it.
void OnOffer(void* /*data*/, zwp_primary_selection_offer_v1* offer, const char* mime) {
  if (std::strcmp(mime, kTextType) == 0) zwp_primary_selection_offer_v1_set_user_data(offer, offer);
}

const zwp_primary_selection_offer_v1_listener kOfferListener{OnOffer};

void OnDataOffer(void* /*data*/, zwp_primary_selection_device_v1* /*device*/,
                 zwp_primary_selection_offer_v1* offer) {
  zwp_primary_selection_offer_v1_add_listener(offer, &kOfferListener, nullptr);
}

void OnSelection(void* /*data*/, zwp_primary_selection_device_v1* /*device*/,
                 zwp_primary_selection_offer_v1* offer) {
  Client& c = TheClient();
  if (c.primary != nullptr) zwp_primary_selection_offer_v1_destroy(c.primary);
  c.primary = offer;
}

const zwp_primary_selection_device_v1_listener kDeviceListener{OnDataOffer, OnSelection};

}  // namespace

void SetUpPrimary() {
  Client& c = TheClient();
  if (c.primaryManager == nullptr || c.seat == nullptr) return;
  c.primaryDevice = zwp_primary_selection_device_manager_v1_get_device(c.primaryManager, c.seat);
  zwp_primary_selection_device_v1_add_listener(c.primaryDevice, &kDeviceListener, nullptr);
}

Text ReadPrimary(bool (*abandon)()) {
  const Client& c = TheClient();
  if (c.primary == nullptr || zwp_primary_selection_offer_v1_get_user_data(c.primary) == nullptr) return {};
  return ReadPasted([](int fd) { zwp_primary_selection_offer_v1_receive(TheClient().primary, kTextType, fd); },
                    abandon);
}

}  // namespace tamblo::wayland
