// org.a11y.atspi.Action for the OK buttons of both windows: one action, "click", that presses the button as a click
// does.
#include <cstring>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

constexpr const char* kClick = "click";
constexpr const char* kDescription = "Presses the button";

// The access key as toolkits write a key binding: "<Alt>o" for "&OK".
std::string KeyBinding(Node node) {
  const char32_t key = AccessKeyOf(Self().view.texts[static_cast<std::size_t>(ControlOf(node))]);
  return key == 0 ? std::string() : "<Alt>" + ToUtf8(Text(1, key));
}

}  // namespace

bool AppendActionProperty(Node node, const std::string& name, DBusMessageIter& iter) {
  if (!Serves(node, Interface::Action) || name != "NActions") return false;
  AppendVariant(iter, std::int32_t{1});
  return true;
}

DBusMessage* HandleAction(Node node, DBusMessage* call) {
  if (!Serves(node, Interface::Action)) return nullptr;
  const char* member = dbus_message_get_member(call);
  if (std::strcmp(member, "GetActions") == 0) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply == nullptr) return nullptr;
    DBusMessageIter iter;
    DBusMessageIter array;
    DBusMessageIter action;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(sss)", &array);
    dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &action);
    AppendString(action, kClick);
    AppendString(action, kDescription);
    AppendString(action, KeyBinding(node));
    dbus_message_iter_close_container(&array, &action);
    dbus_message_iter_close_container(&iter, &array);
    return reply;
  }
  std::int32_t index = 0;
  const bool known = std::strcmp(member, "GetName") == 0 || std::strcmp(member, "GetLocalizedName") == 0 ||
                     std::strcmp(member, "GetDescription") == 0 || std::strcmp(member, "GetKeyBinding") == 0 ||
                     std::strcmp(member, "DoAction") == 0;
  if (!known) return nullptr;
  if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID) == FALSE || index != 0) {
    return ReplyInvalidArgs(call);
  }
  if (std::strcmp(member, "DoAction") == 0) {
    // The host presses the button once this call has returned, so the answer reaches the caller even when the
    // press ends Tamblo.
    const TamA11yHost& host = *Self().host;
    host.press(host.data, ControlOf(node));
    return ReplyBool(call, true);
  }
  if (std::strcmp(member, "GetDescription") == 0) return ReplyString(call, kDescription);
  if (std::strcmp(member, "GetKeyBinding") == 0) return ReplyString(call, KeyBinding(node));
  return ReplyString(call, kClick);
}

}  // namespace tamblo::a11y
