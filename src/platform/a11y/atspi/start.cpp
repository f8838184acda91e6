// The plugin's entry: connects to the accessibility bus, serves the windows' objects there and asks the registry to
// embed the application, so that screen readers find it among the desktop's applications.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// How long the bus may take to accept Tamblo and say Hello, and how long Tamblo waits for that in all.
constexpr int kHelloTimeoutMs = 1000;
constexpr double kConnectSeconds = 2.0;

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

using Handler = DBusMessage* (*)(Node, DBusMessage*);

// The method handlers, by interface (model.h's table has the interfaces' names and properties).
Handler HandlerOf(Interface interface) {
  switch (interface) {
    case Interface::Accessible: return HandleAccessible;
    case Interface::Application: return HandleApplication;
    case Interface::Component: return HandleComponent;
    case Interface::Text: return HandleText;
    case Interface::EditableText: return HandleEditableText;
    case Interface::Action: return HandleAction;
  }
  return nullptr;
}

DBusMessage* Dispatch(Node node, const char* interface, DBusMessage* call) {
  if (interface != nullptr && std::strcmp(interface, kProperties) == 0) return HandleProperties(node, call);
  const InterfaceInfo* named = FindInterface(interface);
  if (interface != nullptr && named == nullptr) return nullptr;
  for (const Interface served : InterfacesOf(node)) {
    // A call that names no interface goes to the first that has the method.
    if (named != nullptr && named->id != served) continue;
    if (DBusMessage* reply = HandlerOf(served)(node, call)) return reply;
  }
  return nullptr;
}

DBusHandlerResult OnObjectCall(DBusConnection* bus, DBusMessage* call, void* /*data*/) {
  Node node = Node::Root;
  if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (!FromPath(dbus_message_get_path(call), node)) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // Every answer describes the windows as they are now, and any change not yet reported is reported first.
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
// not answer. Blocks: it runs on the connecting thread.
DBusConnection* OpenBus(const std::string& address, std::string& unique) {
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), nullptr);
  if (bus == nullptr) return nullptr;
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  DBusMessage* reply =
      hello == nullptr ? nullptr : dbus_connection_send_with_reply_and_block(bus, hello, kHelloTimeoutMs, nullptr);
  const char* name = nullptr;
  const bool named = reply != nullptr &&
                     dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) != FALSE &&
                     dbus_bus_set_unique_name(bus, name) != FALSE;
  if (named) unique = name;
  if (hello != nullptr) dbus_message_unref(hello);
  if (reply != nullptr) dbus_message_unref(reply);
  if (!named) {
    CloseBus(bus);
    return nullptr;
  }
  return bus;
}

// libdbus connects to a Unix socket blocking, and a socket whose queue is full never lets it go; so it connects on a
// thread of its own, which the event loop waits for through a pipe, at most kConnectSeconds. A connection that comes
// too late is closed by the thread itself.
struct Connecting {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  std::string address;
  DBusConnection* bus = nullptr;
  std::string unique;
  bool abandoned = false;
  int wake[2] = {-1, -1};
};

// A lock held for a scope: pthread's, as std::mutex would link in the C++ library's error reporting, which needs a
// newer C library than Tamblo's oldest.
class Locked {
 public:
  explicit Locked(pthread_mutex_t* mutex) : mutex_(mutex) { pthread_mutex_lock(mutex_); }
  ~Locked() { pthread_mutex_unlock(mutex_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  Locked(Locked&&) = delete;
  Locked& operator=(Locked&&) = delete;

 private:
  pthread_mutex_t* mutex_;
};

std::shared_ptr<Connecting>& Pending() {
  static std::shared_ptr<Connecting> pending;
  return pending;
}

void OnEmbedded(DBusPendingCall* pending, void* /*data*/) {
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  if (reply == nullptr) return;
  // Whoever owns the registry's name answers here: only a reference of the right shape is read.
  const char* name = nullptr;
  const char* path = nullptr;
  DBusMessageIter iter;
  DBusMessageIter ref;
  if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_has_signature(reply, "(so)") != FALSE &&
      dbus_message_iter_init(reply, &iter) != FALSE) {
    dbus_message_iter_recurse(&iter, &ref);
    dbus_message_iter_get_basic(&ref, &name);
    dbus_message_iter_next(&ref);
    dbus_message_iter_get_basic(&ref, &path);
    Self().desktopName = name;
    Self().desktopPath = path;
  }
  dbus_message_unref(reply);
  Plugin& self = Self();
  self.view = ReadView(*self.host);
  std::vector<Event> events = Arrival(self.view);
  Emit(events);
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

// The connection is there: the objects go on it and the registry is asked to embed them.
void Serve(DBusConnection* bus, std::string unique) {
  Plugin& self = Self();
  self.unique = std::move(unique);
  if (dbus_connection_register_fallback(bus, "/org/a11y/atspi/accessible", &kObjects, nullptr) == FALSE ||
      dbus_connection_register_object_path(bus, "/org/a11y/atspi/cache", &kCache, nullptr) == FALSE) {
    CloseBus(bus);
    return;
  }
  AttachToLoop(bus, *self.host);
  if (!Embed(bus)) {
    CloseBus(bus);
    return;
  }
  self.bus = bus;
}

void StopWaiting(Connecting& connecting) {
  const TamA11yHost& host = *Self().host;
  host.unwatchFd(host.data, connecting.wake[0], 0);
  close(connecting.wake[0]);
}

void OnConnectTimeout(void* /*arg*/);

void OnConnected(int /*fd*/, void* /*arg*/) {
  const std::shared_ptr<Connecting> connecting = std::move(Pending());
  const TamA11yHost& host = *Self().host;
  host.removeTimer(host.data, OnConnectTimeout, nullptr);
  StopWaiting(*connecting);
  DBusConnection* bus = nullptr;
  {
    const Locked guard(&connecting->lock);
    bus = std::exchange(connecting->bus, nullptr);
  }
  if (bus != nullptr) Serve(bus, connecting->unique);
}

void OnConnectTimeout(void* /*arg*/) {
  const std::shared_ptr<Connecting> connecting = std::move(Pending());
  if (!connecting) return;
  StopWaiting(*connecting);
  const Locked guard(&connecting->lock);
  connecting->abandoned = true;
  CloseBus(std::exchange(connecting->bus, nullptr));
}

void* Connect(void* arg) {
  const std::unique_ptr<std::shared_ptr<Connecting>> owned(static_cast<std::shared_ptr<Connecting>*>(arg));
  Connecting* connecting = owned->get();
  std::string unique;
  DBusConnection* bus = OpenBus(connecting->address, unique);
  const Locked guard(&connecting->lock);
  if (connecting->abandoned) {
    CloseBus(bus);
  } else {
    connecting->bus = bus;
    connecting->unique = std::move(unique);
  }
  // Closing the pipe's write end wakes the event loop, or is noticed by nobody once it gave up.
  close(connecting->wake[1]);
  return nullptr;
}

void Changed() {
  if (Self().bus != nullptr) Refresh();
}

int OfferKeyTo(const TamA11yKey* key) { return OfferKey(key); }

const TamA11yPlugin kPlugin{Changed, OfferKeyTo};

bool Start(const TamA11yHost& host, const char* address) {
  if (address == nullptr || *address == '\0' || dbus_threads_init_default() == FALSE) return false;
  auto connecting = std::make_shared<Connecting>();
  connecting->address = address;
  if (pipe2(connecting->wake, O_CLOEXEC) != 0) return false;
  Self().host = &host;
  Self().view = ReadView(host);
  pthread_t thread{};
  auto* shared = new std::shared_ptr<Connecting>(connecting);
  if (pthread_create(&thread, nullptr, Connect, shared) != 0) {
    delete shared;
    close(connecting->wake[0]);
    close(connecting->wake[1]);
    return false;
  }
  pthread_detach(thread);
  Pending() = connecting;
  host.watchFd(host.data, connecting->wake[0], 0, OnConnected, nullptr);
  host.addTimer(host.data, kConnectSeconds, OnConnectTimeout, nullptr);
  return true;
}

}  // namespace

}  // namespace tamblo::a11y

extern "C" __attribute__((visibility("default"))) const TamA11yPlugin* tamblo_a11y_start(const TamA11yHost* host,
                                                                                         const char* address) {
  if (host == nullptr || host->abi != kTamA11yAbi) return nullptr;
  return tamblo::a11y::Start(*host, address) ? &tamblo::a11y::kPlugin : nullptr;
}
