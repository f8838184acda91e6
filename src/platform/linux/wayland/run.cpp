// The plugin's one exported function: the widgets start on the Wayland driver.
#include "platform/linux/plugin.h"
#include "platform/linux/wayland/client.h"
#include "platform/linux/widgets/start.h"

extern "C" [[gnu::visibility("default")]] const TamWinOps* tamblo_window_start(const TamWinHost* host,
                                                                               int needDecorations) {
  if (host == nullptr || host->abi != kTamWinAbi) return nullptr;
  return tamblo::widgets::Start(*host, tamblo::wayland::ConnectWayland, needDecorations != 0);
}
