// Paste from the Wayland clipboard: the selection's offer, read as UTF-8 text through a pipe.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/wayland/client.h"

namespace tamblo::wayland {

namespace {

constexpr char kTextType[] = "text/plain;charset=utf-8";
constexpr int kReadWaitMs = 1000;  // a clipboard owner that does not answer in this time gives nothing
constexpr std::size_t kReadLimit = std::size_t{64} * 1024;  // only the first line is taken; a huge clipboard is cut short

// Whether an offer holds text Tamblo reads, kept with the offer until the selection names it.
void OnOffer(void* /*data*/, wl_data_offer* offer, const char* mime) {
  if (std::strcmp(mime, kTextType) == 0) wl_data_offer_set_user_data(offer, offer);
}

void OnSourceActions(void* /*data*/, wl_data_offer* /*offer*/, std::uint32_t /*actions*/) {}

void OnAction(void* /*data*/, wl_data_offer* /*offer*/, std::uint32_t /*action*/) {}

const wl_data_offer_listener kOfferListener{OnOffer, OnSourceActions, OnAction};

void OnDataOffer(void* /*data*/, wl_data_device* /*device*/, wl_data_offer* offer) {
  wl_data_offer_add_listener(offer, &kOfferListener, nullptr);
}

void OnDragEnter(void* /*data*/, wl_data_device* /*device*/, std::uint32_t /*serial*/, wl_surface* /*surface*/,
                 wl_fixed_t /*x*/, wl_fixed_t /*y*/, wl_data_offer* offer) {
  if (offer != nullptr) wl_data_offer_destroy(offer);
}

void OnDragLeave(void* /*data*/, wl_data_device* /*device*/) {}

void OnDragMotion(void* /*data*/, wl_data_device* /*device*/, std::uint32_t /*time*/, wl_fixed_t /*x*/,
                  wl_fixed_t /*y*/) {}

void OnDrop(void* /*data*/, wl_data_device* /*device*/) {}

void OnSelection(void* /*data*/, wl_data_device* /*device*/, wl_data_offer* offer) {
  Client& c = TheClient();
  if (c.selection != nullptr) wl_data_offer_destroy(c.selection);
  c.selection = offer;
}

const wl_data_device_listener kDeviceListener{OnDataOffer, OnDragEnter, OnDragLeave, OnDragMotion, OnDrop,
                                              OnSelection};

}  // namespace

void SetUpClipboard() {
  Client& c = TheClient();
  if (c.dataManager == nullptr || c.seat == nullptr) return;
  c.dataDevice = wl_data_device_manager_get_data_device(c.dataManager, c.seat);
  wl_data_device_add_listener(c.dataDevice, &kDeviceListener, nullptr);
}

Text ReadClipboard() {
  const Client& c = TheClient();
  if (c.selection == nullptr || wl_data_offer_get_user_data(c.selection) == nullptr) return {};
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) return {};
  wl_data_offer_receive(c.selection, kTextType, fds[1]);
  close(fds[1]);
  wl_display_flush(c.display);
  std::string bytes;
  std::array<char, 4096> chunk{};
  pollfd in{fds[0], POLLIN, 0};
  while (bytes.size() < kReadLimit && poll(&in, 1, kReadWaitMs) > 0) {
    const ssize_t got = read(fds[0], chunk.data(), chunk.size());
    if (got <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(fds[0]);
  explicit_bzero(chunk.data(), chunk.size());
  Text text = FromUtf8(bytes);
  Wipe(bytes);
  return text;
}

}  // namespace tamblo::wayland
