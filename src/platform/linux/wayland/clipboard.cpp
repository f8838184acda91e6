// Paste from the Wayland clipboard: the selection's offer, read as UTF-8 text through a pipe within one deadline, as
// the primary selection's is too (primary.cpp).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

constexpr char kTextType[] = "text/plain;charset=utf-8";
constexpr int kPasteWaitMs = 1000;  // what a clipboard owner has not finished in this time gives nothing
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

// Reads the owner's text from fd while the loop turns, until its end, its first line break or the limit: true then.
// False when the deadline passes first, abandon() turns true or the connection breaks.
bool ReadWithin(int fd, std::string& bytes, bool (*abandon)()) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPasteWaitMs);
  std::vector<pollfd> fds{{-1, 0, 0}, {fd, POLLIN, 0}};
  std::array<char, 4096> chunk{};
  bool whole = false;
  bool failed = false;
  while (!whole && !failed) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !Turn(fds, static_cast<int>(left)) || abandon()) break;
    if (fds[1].revents == 0) continue;
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      bytes.append(chunk.data(), static_cast<std::size_t>(got));
      whole = bytes.size() >= kReadLimit || bytes.find_first_of("\n\r") != std::string::npos;
    } else {
      whole = got == 0;
      failed = got < 0 && errno != EAGAIN && errno != EINTR;
    }
  }
  explicit_bzero(chunk.data(), chunk.size());
  return whole;
}

}  // namespace

void SetUpClipboard() {
  Client& c = TheClient();
  if (c.dataManager == nullptr || c.seat == nullptr) return;
  c.dataDevice = wl_data_device_manager_get_data_device(c.dataManager, c.seat);
  wl_data_device_add_listener(c.dataDevice, &kDeviceListener, nullptr);
}

Text ReadClipboard(bool (*abandon)()) {
  const Client& c = TheClient();
  if (c.selection == nullptr || wl_data_offer_get_user_data(c.selection) == nullptr) return {};
  return ReadPasted([](int fd) { wl_data_offer_receive(TheClient().selection, kTextType, fd); }, abandon);
}

Text ReadPasted(void (*receive)(int fd), bool (*abandon)()) {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return {};
  receive(fds[1]);
  close(fds[1]);
  // The compositor is answered while the owner writes; keys and clicks that come meanwhile wait their turn.
  SetPasting(true);
  std::string bytes;
  const bool whole = ReadWithin(fds[0], bytes, abandon);
  SetPasting(false);
  close(fds[0]);
  Text text = whole ? FromUtf8(bytes) : Text{};
  Wipe(bytes);
  return text;
}

}  // namespace tamblo::wayland
