// The widgets' start and the host's steps for the query window: open it, show it, run its loop, and show the
// failure box, each through the driver.
#include "platform/linux/widgets/start.h"

#include "platform/design/layout.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/draw.h"
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

namespace {

bool QueryDone() { return CloseAsked(WindowId::Query); }

int OpenWindow() {
  Widgets& c = TheWidgets();
  c.queryWidth = Px(layout::kWindow.width);
  c.queryHeight = Px(layout::kWindow.height);
  const bool made = TheDriver().createWindow(WindowId::Query, layout::kTitle, c.queryWidth, c.queryHeight,
                                             WindowId::None);
  return made ? 1 : 0;
}

void ShowWindow() {
  const Driver& driver = TheDriver();
  TheWidgets().focus = Focus::Answr;
  driver.mapWindow(WindowId::Query);
  driver.useLaunchToken(WindowId::Query);
  StartAccessibility();
}

int RunLoop() {
  const Widgets& c = TheWidgets();
  if (!Loop(QueryDone)) return kTamWinLost;
  c.host->closed(c.host->data);
  return kTamWinClosed;
}

int ShowFailure() { return ShowFailureBox() ? 1 : 0; }

std::size_t LaunchEntry(char* out, std::size_t size) { return TheDriver().launchEntry(out, size); }

}  // namespace

const TamWinOps* Start(const TamWinHost& host, Connect connect, bool needDecorations) {
  StartFontSetup(host.awaitFonts);
  if (!connect(TheDriver(), needDecorations)) {
    // The X11 plugin that may take over starts a font thread of its own, so this one ends first.
    AwaitFontSetup();
    return nullptr;
  }
  TheWidgets().host = &host;
  static TamWinOps ops{};
  ops.openWindow = OpenWindow;
  ops.showWindow = ShowWindow;
  ops.runLoop = RunLoop;
  ops.showFailure = ShowFailure;
  ops.launchEntry = LaunchEntry;
  FillControlOps(ops);
  return &ops;
}

}  // namespace tamblo::widgets
