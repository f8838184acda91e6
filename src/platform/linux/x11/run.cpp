// The plugin's one exported function: the widgets start on the X11 driver.
#include "platform/linux/plugin.h"
#include "platform/linux/widgets/start.h"
#include "platform/linux/x11/client.h"

extern "C" [[gnu::visibility("default")]] const TamWinOps* tamblo_window_start(const TamWinHost* host,
                                                                               int needDecorations) {
  if (host == nullptr || host->abi != kTamWinAbi) return nullptr;
  return tamblo::widgets::Start(*host, tamblo::x11::ConnectX11, needDecorations != 0);
}
