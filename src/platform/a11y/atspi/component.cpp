// org.a11y.atspi.Component: where the window and its controls are, and moving the keyboard focus.
#include <cstring>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// AtspiComponentLayer: WIDGET 3, WINDOW 7.
constexpr std::uint32_t kWidgetLayer = 3;
constexpr std::uint32_t kWindowLayer = 7;

bool Contains(const TamA11yRect& box, std::int32_t x, std::int32_t y) {
  return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
}

DBusMessage* AtPoint(Node node, DBusMessage* call, bool childWanted) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t coords = 0;
  if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coords,
                            DBUS_TYPE_INVALID) == FALSE) {
    return ReplyInvalidArgs(call);
  }
  if (!childWanted) return ReplyBool(call, Contains(BoxOf(node, coords), x, y));
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  dbus_message_iter_init_append(reply, &iter);
  for (const Node child : ChildrenOf(node, Self().view)) {
    if ((StatesOf(child, Self().view) & (std::uint64_t{1} << kVisible)) != 0 &&
        Contains(BoxOf(child, coords), x, y)) {
      AppendRef(iter, child);
      return reply;
    }
  }
  AppendNullRef(iter);
  return reply;
}

}  // namespace

TamA11yRect BoxOf(Node node, std::uint32_t coords) {
  const TamA11yHost& host = *Self().host;
  const bool isWindow = ParentOf(node) == Node::Root && node != Node::Root;
  const Node windowNode = isWindow ? node : ParentOf(node);
  TamA11yRect window{0, 0, 0, 0};
  if (node != Node::Root) host.extents(host.data, ControlOf(windowNode), &window);
  if (isWindow || node == Node::Root) {
    if (coords != kScreenCoords) return {0, 0, window.width, window.height};
    return window;
  }
  TamA11yRect box{0, 0, 0, 0};
  host.extents(host.data, ControlOf(node), &box);
  if (coords == kScreenCoords) {
    box.x += window.x;
    box.y += window.y;
  }
  return box;
}

DBusMessage* HandleComponent(Node node, DBusMessage* call) {
  const char* member = dbus_message_get_member(call);
  auto is = [member](const char* name) { return std::strcmp(member, name) == 0; };
  std::uint32_t coords = 0;
  if (is("GetExtents") || is("GetPosition")) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    const TamA11yRect box = BoxOf(node, coords);
    if (is("GetPosition")) return ReplyInts(call, {box.x, box.y}, false);
    return ReplyInts(call, {box.x, box.y, box.width, box.height}, true);
  }
  if (is("GetSize")) {
    const TamA11yRect box = BoxOf(node, kScreenCoords);
    return ReplyInts(call, {box.width, box.height}, false);
  }
  if (is("Contains")) return AtPoint(node, call, false);
  if (is("GetAccessibleAtPoint")) return AtPoint(node, call, true);
  if (is("GetLayer")) return ReplyUint(call, ParentOf(node) == Node::Root ? kWindowLayer : kWidgetLayer);
  if (is("GetMDIZOrder")) {
    const dbus_int16_t order = 0;
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply != nullptr) dbus_message_append_args(reply, DBUS_TYPE_INT16, &order, DBUS_TYPE_INVALID);
    return reply;
  }
  if (is("GetAlpha")) {
    const double alpha = 1.0;
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply != nullptr) dbus_message_append_args(reply, DBUS_TYPE_DOUBLE, &alpha, DBUS_TYPE_INVALID);
    return reply;
  }
  if (is("GrabFocus")) {
    const TamA11yHost& host = *Self().host;
    const int control = ControlOf(node);
    const bool taken = control >= 0 && host.grabFocus(host.data, control) != 0;
    Refresh();
    return ReplyBool(call, taken);
  }
  // Tamblo's window keeps its size and place.
  if (is("SetExtents") || is("SetPosition") || is("SetSize") || is("ScrollTo") || is("ScrollToPoint")) {
    return ReplyBool(call, false);
  }
  return nullptr;
}

}  // namespace tamblo::a11y
