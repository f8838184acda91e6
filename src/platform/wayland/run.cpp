// The plugin's entry point and its steps: connect, open and show the window, run one poll() loop for the
// connection, key repeat and the screen reader's watches, and hand OK presses to the host once the event that made
// them is handled.
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/design/layout.h"
#include "platform/wayland/a11y.h"
#include "platform/wayland/client.h"
#include "platform/wayland/watch.h"

namespace tamblo::wayland {

namespace {

// Hands a pending OK press to the host, outside the compositor's event handlers.
void DeliverOK() {
  Client& c = TheClient();
  if (!c.okPending) return;
  c.okPending = false;
  c.host->okClicked(c.host->data);
}

bool QueryDone() {
  const Client& c = TheClient();
  return c.query.closeAsked;
}

int OpenWindow() {
  Client& c = TheClient();
  CreateWindow(c.query, layout::kTitle, Px(layout::kWindow.width), Px(layout::kWindow.height));
  c.query.paint = PaintQuery;
  return wl_display_flush(c.display) < 0 && errno != EAGAIN ? 0 : 1;
}

// Activates the window with the token Tamblo's launcher gave it, and spends the token.
void UseLaunchToken(const Window& window) {
  const Client& c = TheClient();
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  if (token != nullptr && *token != '\0' && c.activation != nullptr) {
    xdg_activation_v1_activate(c.activation, token, window.surface);
  }
  unsetenv("XDG_ACTIVATION_TOKEN");
}

void ShowWindow() {
  Client& c = TheClient();
  c.focus = Focus::Answr;
  MapWindow(c.query);
  UseLaunchToken(c.query);
  wl_display_flush(c.display);
  StartAccessibility();
}

int RunLoop() {
  Client& c = TheClient();
  if (!Loop(QueryDone)) return kTamWlLost;
  c.host->closed(c.host->data);
  return kTamWlClosed;
}

int ShowFailure() { return ShowFailureBox() ? 1 : 0; }

struct TokenWait {
  std::string token;
  bool done = false;
};

void OnToken(void* data, xdg_activation_token_v1* /*token*/, const char* token) {
  auto* wait = static_cast<TokenWait*>(data);
  wait->token = token;
  wait->done = true;
}

const xdg_activation_token_v1_listener kTokenListener{OnToken};

std::size_t ActivationToken(char* out, std::size_t size) {
  Client& c = TheClient();
  if (c.activation == nullptr || c.lost) return 0;
  TokenWait wait;
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(c.activation);
  xdg_activation_token_v1_add_listener(request, &kTokenListener, &wait);
  if (c.seat != nullptr && c.inputSerial != 0) xdg_activation_token_v1_set_serial(request, c.inputSerial, c.seat);
  xdg_activation_token_v1_set_app_id(request, "tamblo");
  xdg_activation_token_v1_set_surface(request, c.query.surface);
  xdg_activation_token_v1_commit(request);
  while (!wait.done) {
    if (wl_display_dispatch(c.display) < 0) break;
  }
  xdg_activation_token_v1_destroy(request);
  if (!wait.done || wait.token.size() + 1 > size) return 0;
  std::memcpy(out, wait.token.c_str(), wait.token.size() + 1);
  return wait.token.size();
}

}  // namespace

bool Loop(bool (*done)()) {
  Client& c = TheClient();
  // The first frame is out by the time a loop runs.
  FinishKeyboard();
  while (!c.lost && !done()) {
    if (!DispatchDecorations() || wl_display_dispatch_pending(c.display) < 0) break;
    DeliverOK();
    if (done()) break;
    while (wl_display_prepare_read(c.display) != 0) {
      if (wl_display_dispatch_pending(c.display) < 0) {
        c.lost = true;
        return false;
      }
    }
    if (wl_display_flush(c.display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(c.display);
      break;
    }
    // A negative descriptor is skipped by poll: key repeat may have none.
    std::vector<pollfd> fds{{wl_display_get_fd(c.display), POLLIN, 0}, {c.repeatFd, POLLIN, 0}};
    const int timeout = AddWatches(fds);
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      wl_display_cancel_read(c.display);
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      if (wl_display_read_events(c.display) < 0) break;
    } else {
      wl_display_cancel_read(c.display);
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) break;
    }
    if (c.repeatFd >= 0 && (fds[1].revents & POLLIN) != 0) RepeatKey();
    RunWatches(fds, 2);
  }
  if (!done()) c.lost = true;
  return !c.lost;
}

}  // namespace tamblo::wayland

extern "C" [[gnu::visibility("default")]] const TamWlOps* tamblo_wayland_start(const TamWlHost* host,
                                                                                int needDecorations) {
  using namespace tamblo::wayland;  // NOLINT(google-build-using-namespace)
  if (host == nullptr || host->abi != kTamWlAbi) return nullptr;
  StartFontSetup(host->awaitFonts);
  if (!Connect(needDecorations != 0)) {
    // The X11 front end that takes over uses fontconfig itself, so the thread ends first.
    AwaitFontSetup();
    return nullptr;
  }
  TheClient().host = host;
  static TamWlOps ops{};
  ops.openWindow = OpenWindow;
  ops.showWindow = ShowWindow;
  ops.runLoop = RunLoop;
  ops.showFailure = ShowFailure;
  ops.activationToken = ActivationToken;
  FillControlOps(ops);
  return &ops;
}
