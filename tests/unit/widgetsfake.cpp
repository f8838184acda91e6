// The widgets' unit tests' fake driver and host (widgetsfake.h).
#include "widgetsfake.h"

#include "platform/linux/widgets/a11y.h"

namespace tamblo::widgets {

namespace {

bool FakeRedraw(WindowId window) {
  Rec().redraws.push_back(window);
  return true;
}
double FakeScale(WindowId /*window*/) { return 1; }
bool NotLost() { return false; }
Text FakeClipboard(bool (*/*abandon*/)()) { return Rec().clipboard; }
Text FakePrimary(bool (*/*abandon*/)()) { return Rec().primary; }
void FakeSetClipboard(const Text& text) { Rec().copied.push_back(ToUtf8(text)); }
void FakeSetPrimary(const Text& text) { Rec().selected.push_back(ToUtf8(text)); }
void FakeShape(PointerShape shape) { Rec().shapes.push_back(shape); }
void FakeSync() { ++Rec().syncs; }
void FakeReset() { ++Rec().resets; }
void FakeDecided(bool consumed) { Rec().decided.push_back(consumed); }

void HostOK(void* /*data*/) { ++Rec().okClicks; }
void HostStart(void* /*data*/, const TamA11yHost* a11y) { Rec().a11y = a11y; }
void HostChanged(void* /*data*/) {}
int HostOffer(void* /*data*/, const TamA11yKey* /*key*/) {
  ++Rec().offered;
  return Rec().holdOffered ? 1 : 0;
}

const TamWinHost kHost{kTamWinAbi, nullptr, HostOK, nullptr, nullptr, HostStart, HostChanged, HostOffer, nullptr};

}  // namespace

Record& Rec() {
  static Record record;
  return record;
}

void WidgetsTest::SetUp() {
  Driver& d = TheDriver();
  d = Driver{};
  d.name = "Fake";
  d.version = "0";
  d.redraw = FakeRedraw;
  d.scaleOf = FakeScale;
  d.lost = NotLost;
  d.readClipboard = FakeClipboard;
  d.readPrimary = FakePrimary;
  d.setClipboard = FakeSetClipboard;
  d.setPrimary = FakeSetPrimary;
  d.setPointerShape = FakeShape;
  d.syncInputMethod = FakeSync;
  d.resetInputMethod = FakeReset;
  d.keyDecided = FakeDecided;
  Widgets& c = TheWidgets();
  c.host = &kHost;
  c.prompt = FromUtf8("Name");
  c.emsg.clear();
  c.answr.SetText({});
  c.answr.SetMasked(false);
  c.preedit.clear();
  c.focus = Focus::Answr;
  c.keyboardOn = WindowId::None;
  c.pointerOn = WindowId::None;
  c.okPressed = false;
  c.answrDragged = false;
  c.middlePressed = false;
  c.clickCounts = false;
  c.primaryOffered = false;
  c.pointerShape = PointerShape::Arrow;
  c.okPending = false;
  c.failureUp = false;
  c.queryWidth = 0;
  c.queryHeight = 0;
  c.shown[0] = c.shown[1] = false;
  c.closeAsked[0] = c.closeAsked[1] = false;
  Rec() = Record{};
  // The host is handed out once a process; the first test's start keeps it.
  static const TamA11yHost* started = [] {
    StartAccessibility();
    return Rec().a11y;
  }();
  Rec().a11y = started;
}

}  // namespace tamblo::widgets
