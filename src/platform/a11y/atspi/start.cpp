// The plugin's entry: finds the accessibility bus, serves the window's objects there and asks the registry to
// embed the application, so that screen readers find it among the desktop's applications.
#include <cstdlib>
#include <cstring>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// How long a call to the session bus may take while the plugin starts.
constexpr int kCallTimeoutMs = 1000;

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

bool Is(const char* interface, const char* name) { return interface != nullptr && std::strcmp(interface, name) == 0; }

DBusMessage* Dispatch(Node node, const char* interface, DBusMessage* call) {
  if (Is(interface, kProperties)) return HandleProperties(node, call);
  using Handler = DBusMessage* (*)(Node, DBusMessage*);
  struct Entry {
    const char* interface;
    Handler handler;
  };
  static constexpr std::array<Entry, 6> kHandlers{{{kAccessible, HandleAccessible},
                                                   {kApplication, HandleApplication},
                                                   {kComponent, HandleComponent},
                                                   {kText, HandleText},
                                                   {kEditableText, HandleEditableText},
                                                   {kAction, HandleAction}}};
  for (const Entry& entry : kHandlers) {
    // A call that names no interface goes to the first that has the method.
    if (interface != nullptr && !Is(interface, entry.interface)) continue;
    if (!Serves(node, entry.interface)) continue;
    if (DBusMessage* reply = entry.handler(node, call)) return reply;
  }
  return nullptr;
}

DBusHandlerResult OnObjectCall(DBusConnection* bus, DBusMessage* call, void* /*data*/) {
  Node node = Node::Root;
  if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (!FromPath(dbus_message_get_path(call), node)) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // Every answer describes the window as it is now, and any change not yet reported is reported first.
  Refresh();
  DBusMessage* reply = Dispatch(node, dbus_message_get_interface(call), call);
  if (reply == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  dbus_connection_send(bus, reply, nullptr);
  dbus_message_unref(reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

// The cache lets a screen reader read a whole tree in one call; Tamblo's is small enough to read object by object,
// so it offers an empty cache, which tells the reader exactly that.
DBusHandlerResult OnCacheCall(DBusConnection* bus, DBusMessage* call, void* /*data*/) {
  if (dbus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems") == FALSE) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
  DBusMessageIter iter;
  DBusMessageIter items;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &items);
  dbus_message_iter_close_container(&iter, &items);
  dbus_connection_send(bus, reply, nullptr);
  dbus_message_unref(reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

const DBusObjectPathVTable kObjects{nullptr, OnObjectCall, nullptr, nullptr, nullptr, nullptr};
const DBusObjectPathVTable kCache{nullptr, OnCacheCall, nullptr, nullptr, nullptr, nullptr};

void CloseBus(DBusConnection* bus) {
  if (bus == nullptr) return;
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
}

// Connects and says Hello itself rather than through dbus_bus_register, which would wait 25 s for a bus that does
// not answer while the window cannot be used.
DBusConnection* OpenBus(const char* address) {
  if (address == nullptr || *address == '\0') return nullptr;
  DBusConnection* bus = dbus_connection_open_private(address, nullptr);
  if (bus == nullptr) return nullptr;
  DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  DBusMessage* reply =
      hello == nullptr ? nullptr : dbus_connection_send_with_reply_and_block(bus, hello, kCallTimeoutMs, nullptr);
  const char* unique = nullptr;
  const bool named = reply != nullptr &&
                     dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID) != FALSE &&
                     dbus_bus_set_unique_name(bus, unique) != FALSE;
  if (hello != nullptr) dbus_message_unref(hello);
  if (reply != nullptr) dbus_message_unref(reply);
  if (!named) {
    CloseBus(bus);
    return nullptr;
  }
  return bus;
}

DBusMessage* CallLauncher(DBusConnection* session, const char* interface, const char* member, const char* property) {
  DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", interface, member);
  if (call == nullptr) return nullptr;
  if (property != nullptr) {
    const char* status = "org.a11y.Status";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &status, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    // Nothing is on when the launcher is not running, so it is not started just to say so.
    dbus_message_set_auto_start(call, FALSE);
  }
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(session, call, kCallTimeoutMs, nullptr);
  dbus_message_unref(call);
  return reply;
}

bool PropertyTrue(DBusConnection* session, const char* property) {
  DBusMessage* reply = CallLauncher(session, kProperties, "Get", property);
  if (reply == nullptr) return false;
  DBusMessageIter iter;
  DBusMessageIter variant;
  dbus_bool_t value = FALSE;
  if (dbus_message_iter_init(reply, &iter) != FALSE && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) dbus_message_iter_get_basic(&variant, &value);
  }
  dbus_message_unref(reply);
  return value != FALSE;
}

// The accessibility bus's address: from the environment, as AT-SPI lets a session set it, or from its launcher.
std::string AccessibilityBusAddress(const TamA11yHost& host) {
  const char* preset = std::getenv("AT_SPI_BUS_ADDRESS");
  const bool needSession = host.statusKnown == 0 || preset == nullptr || *preset == '\0';
  DBusConnection* session = needSession ? OpenBus(std::getenv("DBUS_SESSION_BUS_ADDRESS")) : nullptr;
  std::string address;
  const bool on =
      host.statusKnown != 0 ||
      (session != nullptr && (PropertyTrue(session, "IsEnabled") || PropertyTrue(session, "ScreenReaderEnabled")));
  if (on && preset != nullptr && *preset != '\0') {
    address = preset;
  } else if (on && session != nullptr) {
    DBusMessage* reply = CallLauncher(session, "org.a11y.Bus", "GetAddress", nullptr);
    const char* text = nullptr;
    if (reply != nullptr &&
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) != FALSE) {
      address = text;
    }
    if (reply != nullptr) dbus_message_unref(reply);
  }
  CloseBus(session);
  return address;
}

void OnEmbedded(DBusPendingCall* pending, void* /*data*/) {
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  if (reply == nullptr) return;
  DBusMessageIter iter;
  DBusMessageIter ref;
  if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
      dbus_message_iter_init(reply, &iter) != FALSE && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRUCT) {
    const char* name = nullptr;
    const char* path = nullptr;
    dbus_message_iter_recurse(&iter, &ref);
    dbus_message_iter_get_basic(&ref, &name);
    dbus_message_iter_next(&ref);
    dbus_message_iter_get_basic(&ref, &path);
    Self().desktopName = name;
    Self().desktopPath = path;
  }
  dbus_message_unref(reply);
  Refresh();
  ReportWindow(Self().view);
}

bool Embed(DBusConnection* bus) {
  DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                                   "org.a11y.atspi.Socket", "Embed");
  if (call == nullptr) return false;
  DBusMessageIter iter;
  dbus_message_iter_init_append(call, &iter);
  AppendRef(iter, Node::Root);
  DBusPendingCall* pending = nullptr;
  const bool sent =
      dbus_connection_send_with_reply(bus, call, &pending, DBUS_TIMEOUT_USE_DEFAULT) != FALSE && pending != nullptr;
  dbus_message_unref(call);
  if (sent) dbus_pending_call_set_notify(pending, OnEmbedded, nullptr, nullptr);
  return sent;
}

void Changed() { Refresh(); }

const TamA11yPlugin kPlugin{Changed};

bool Start(const TamA11yHost& host) {
  const std::string address = AccessibilityBusAddress(host);
  DBusConnection* bus = OpenBus(address.c_str());
  if (bus == nullptr) return false;
  Plugin& self = Self();
  self.host = &host;
  self.bus = bus;
  self.unique = dbus_bus_get_unique_name(bus);
  self.view = ReadView(host);
  if (dbus_connection_register_fallback(bus, "/org/a11y/atspi/accessible", &kObjects, nullptr) == FALSE ||
      dbus_connection_register_object_path(bus, "/org/a11y/atspi/cache", &kCache, nullptr) == FALSE) {
    CloseBus(bus);
    self = Plugin{};
    return false;
  }
  AttachToLoop(bus, host);
  if (!Embed(bus)) {
    CloseBus(bus);
    self = Plugin{};
    return false;
  }
  return true;
}

}  // namespace

}  // namespace tamblo::a11y

extern "C" __attribute__((visibility("default"))) const TamA11yPlugin* tamblo_a11y_start(const TamA11yHost* host) {
  if (host == nullptr || host->abi != kTamA11yAbi) return nullptr;
  return tamblo::a11y::Start(*host) ? &tamblo::a11y::kPlugin : nullptr;
}
