// Tamblo's own clipboard and primary selection on Wayland: the plain answer box's text, offered as UTF-8 text through
// a source kept until another client takes its place, and written to a reader without ever waiting on it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/wayland/client.h"

namespace tamblo::wayland {

namespace {

// The types GTK offers text under; readers ask for one of them.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

// One offered selection: its source (a wl_data_source or a zwp_primary_selection_source_v1) and its text.
struct Offered {
  void* source = nullptr;
  std::string text;
};

Offered& TheClipboard() {
  static Offered clipboard;
  return clipboard;
}

Offered& ThePrimary() {
  static Offered primary;
  return primary;
}

// The answer is at most kAnswrMaxLen characters, 160 bytes of UTF-8, which fit a pipe however slow its reader: what
// does not fit at once (a reader's full pipe) is dropped rather than waited for, so the loop never blocks here.
void WriteTo(const std::string& text, int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

void Forget(Offered& offered) {
  offered.source = nullptr;
  Wipe(offered.text);
}

void OnTarget(void* /*data*/, wl_data_source* /*source*/, const char* /*mime*/) {}

// libwayland fixes a listener's parameter types.
// cppcheck-suppress constParameter
void OnSend(void* /*data*/, wl_data_source* source, const char* /*mime*/, std::int32_t fd) {
  const Offered& offered = TheClipboard();
  if (offered.source == source) {
    WriteTo(offered.text, fd);
  } else {
    close(fd);
  }
}

void OnCancelled(void* /*data*/, wl_data_source* source) {
  Offered& offered = TheClipboard();
  if (offered.source == source) Forget(offered);
  wl_data_source_destroy(source);
}

void OnDropPerformed(void* /*data*/, wl_data_source* /*source*/) {}

void OnFinished(void* /*data*/, wl_data_source* /*source*/) {}

void OnAction(void* /*data*/, wl_data_source* /*source*/, std::uint32_t /*action*/) {}

const wl_data_source_listener kSourceListener{OnTarget, OnSend, OnCancelled, OnDropPerformed, OnFinished, OnAction};

// cppcheck-suppress constParameter
void OnPrimarySend(void* /*data*/, zwp_primary_selection_source_v1* source, const char* /*mime*/, std::int32_t fd) {
  const Offered& offered = ThePrimary();
  if (offered.source == source) {
    WriteTo(offered.text, fd);
  } else {
    close(fd);
  }
}

void OnPrimaryCancelled(void* /*data*/, zwp_primary_selection_source_v1* source) {
  Offered& offered = ThePrimary();
  if (offered.source == source) Forget(offered);
  zwp_primary_selection_source_v1_destroy(source);
}

const zwp_primary_selection_source_v1_listener kPrimarySourceListener{OnPrimarySend, OnPrimaryCancelled};

// Takes the new text in place of the old, which is wiped; the old source is left to its cancelled event, which the
// compositor sends once the new one replaces it.
void Replace(Offered& offered, void* source, const Text& text) {
  Wipe(offered.text);
  offered.text = ToUtf8(text);
  offered.source = source;
}

}  // namespace

void SetClipboard(const Text& text) {
  const Client& c = TheClient();
  if (c.dataDevice == nullptr || text.empty()) return;
  wl_data_source* source = wl_data_device_manager_create_data_source(c.dataManager);
  for (const char* type : kTextTypes) wl_data_source_offer(source, type);
  wl_data_source_add_listener(source, &kSourceListener, nullptr);
  Replace(TheClipboard(), source, text);
  wl_data_device_set_selection(c.dataDevice, source, c.inputSerial);
}

void SetPrimary(const Text& text) {
  const Client& c = TheClient();
  if (c.primaryDevice == nullptr || text.empty()) return;
  zwp_primary_selection_source_v1* source = zwp_primary_selection_device_manager_v1_create_source(c.primaryManager);
  for (const char* type : kTextTypes) zwp_primary_selection_source_v1_offer(source, type);
  zwp_primary_selection_source_v1_add_listener(source, &kPrimarySourceListener, nullptr);
  Replace(ThePrimary(), source, text);
  zwp_primary_selection_device_v1_set_selection(c.primaryDevice, source, c.inputSerial);
}

}  // namespace tamblo::wayland
