// Writing over the copies of an input method's text that libwayland keeps where Tamblo cannot wipe them: each
// event's freed copy, and the connection's ring of received bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// The allocator hands back the blocks freed last first, size by size: taking back a few of every small size that
// an event's copy can have, wiping them and freeing them again wipes the copies of the events just handled.
constexpr std::size_t kSmallest = 128;  // an event's copy holds at least its argument table
constexpr std::size_t kLargest = 1032;  // glibc's per-thread cache serves blocks up to this size
constexpr std::size_t kStep = 16;
constexpr int kDeep = 3;  // a preedit and a commit can share a size

// libwayland 1.21 keeps the last 4 KiB received in the connection; the answers to this many round trips (a
// callback's done and the display's delete_id, 24 bytes) go round it once.
constexpr int kSyncs = 4096 / 24 + 1;

void OnSyncDone(void* /*data*/, wl_callback* callback, std::uint32_t /*serial*/) { wl_callback_destroy(callback); }

const wl_callback_listener kSyncListener{OnSyncDone};

}  // namespace

void ScrubFreedEvents() {
  std::vector<void*> taken;
  taken.reserve((kLargest - kSmallest) / kStep * kDeep + kDeep);
  for (std::size_t size = kSmallest; size <= kLargest; size += kStep) {
    for (int i = 0; i < kDeep; ++i) {
      void* block = std::malloc(size);  // NOLINT(cppcoreguidelines-no-malloc): the C allocator's blocks are the point
      if (block == nullptr) break;
      explicit_bzero(block, size);
      taken.push_back(block);
    }
  }
  for (void* block : taken) std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
}

void ScrubReceived() {
  Client& c = TheClient();
  if (c.display == nullptr || c.lost) return;
  for (int i = 0; i < kSyncs; ++i) wl_callback_add_listener(wl_display_sync(c.display), &kSyncListener, nullptr);
  wl_display_flush(c.display);
}

}  // namespace tamblo::wayland
