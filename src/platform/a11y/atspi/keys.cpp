// Keys for the screen reader first, as GTK programs offer theirs through atk-bridge: each key event goes to the
// registry's device event controller, which hands it to the screen reader's keystroke listeners, and the window
// handles it only when none consumed it. The calls are not waited for: keys wait in order while the window goes on
// drawing and serving the bus, and a registry that does not answer in time lets its keys through and is no longer
// waited for: later keys still go to it, but the window handles them at once, until it answers one again.
#include <cstdint>
#include <deque>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// How long one key waits for the registry before the window handles it anyway.
constexpr int kKeyTimeoutMs = 1000;

// AtspiEventType: KEY_PRESSED 0, KEY_RELEASED 1.
constexpr std::uint32_t kKeyPressed = 0;
constexpr std::uint32_t kKeyReleased = 1;

struct HeldKey {
  bool decided = false;
  bool consumed = false;
};

struct Keys {
  std::deque<HeldKey> held;  // oldest first; a deque keeps its elements in place as both ends change
  bool registrySilent = false;
  bool flushPending = false;
};

Keys& TheKeys() {
  static Keys keys;
  return keys;
}

void Flush(void* /*arg*/) {
  Keys& keys = TheKeys();
  keys.flushPending = false;
  const TamA11yHost& host = *Self().host;
  while (!keys.held.empty() && keys.held.front().decided) {
    const bool consumed = keys.held.front().consumed;
    keys.held.pop_front();
    host.keyDecided(host.data, consumed ? 1 : 0);
  }
}

// Keys are handled from the event loop, never inside offerKey or a libdbus callback.
void FlushSoon() {
  Keys& keys = TheKeys();
  if (keys.flushPending) return;
  keys.flushPending = true;
  const TamA11yHost& host = *Self().host;
  host.addTimer(host.data, 0.0, Flush, nullptr);
}

void Decide(HeldKey& key, bool consumed) {
  key.decided = true;
  key.consumed = consumed;
  FlushSoon();
}

// A key the window did not wait for: an answer shows that the registry is back.
void OnLateReply(DBusPendingCall* pending, void* /*data*/) {
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  if (reply == nullptr) return;
  if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) TheKeys().registrySilent = false;
  dbus_message_unref(reply);
}

// A held key leaves the queue only once decided, so its entry is still there when its answer comes.
void OnKeyReply(DBusPendingCall* pending, void* data) {
  HeldKey& key = *static_cast<HeldKey*>(data);
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  dbus_bool_t consumed = FALSE;
  const bool answered = reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  if (answered && dbus_message_has_signature(reply, DBUS_TYPE_BOOLEAN_AS_STRING) != FALSE) {
    dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &consumed, DBUS_TYPE_INVALID);
  }
  // libdbus answers a call that timed out with a NoReply error of its own.
  const bool timedOut = reply != nullptr && dbus_message_is_error(reply, DBUS_ERROR_NO_REPLY) != FALSE;
  TheKeys().registrySilent = timedOut;
  if (reply != nullptr) dbus_message_unref(reply);
  Decide(key, consumed != FALSE);
}

// The key as the device event controller reads it: (type, keysym, hardware code, modifiers, time, text, is text),
// "(uinnisb)" as atk-bridge sends it; the registry's introspection says "(uiuuisb)" but refuses that.
DBusMessage* NotifyCall(const TamA11yKey& key) {
  DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry",
                                                   "/org/a11y/atspi/registry/deviceeventcontroller",
                                                   "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  if (call == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter event;
  const dbus_uint32_t type = key.pressed != 0 ? kKeyPressed : kKeyReleased;
  const auto keysym = static_cast<dbus_int32_t>(key.keysym);
  const auto code = static_cast<dbus_int16_t>(key.keycode);
  const auto modifiers = static_cast<dbus_int16_t>(key.modifiers & 0xFFFFU);
  const auto time = static_cast<dbus_int32_t>(key.time);
  // libdbus refuses text that is not UTF-8; the front end's text is, but a round trip makes sure.
  std::string text = ToUtf8(FromUtf8(key.text == nullptr ? "" : key.text));
  const dbus_bool_t isText = key.isText != 0 ? TRUE : FALSE;
  dbus_message_iter_init_append(call, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &event);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_UINT32, &type);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_INT32, &keysym);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_INT16, &code);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_INT16, &modifiers);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_INT32, &time);
  AppendString(event, text);
  dbus_message_iter_append_basic(&event, DBUS_TYPE_BOOLEAN, &isText);
  dbus_message_iter_close_container(&iter, &event);
  Wipe(text);
  return call;
}

}  // namespace

int OfferKey(const TamA11yKey* key) {
  Keys& keys = TheKeys();
  DBusConnection* bus = Self().bus;
  if (bus == nullptr && keys.held.empty()) return 0;
  DBusMessage* call = bus != nullptr ? NotifyCall(*key) : nullptr;
  DBusPendingCall* pending = nullptr;
  const bool sent = call != nullptr && dbus_connection_send_with_reply(bus, call, &pending, kKeyTimeoutMs) != FALSE &&
                    pending != nullptr;
  if (call != nullptr) dbus_message_unref(call);
  // Once keys are held, every later one queues behind them, so none overtakes another.
  if (keys.registrySilent && keys.held.empty()) {
    if (sent) dbus_pending_call_set_notify(pending, OnLateReply, nullptr, nullptr);
    return 0;
  }
  HeldKey& held = keys.held.emplace_back();
  if (sent) {
    dbus_pending_call_set_notify(pending, OnKeyReply, &held, nullptr);
  } else {
    Decide(held, false);
  }
  return 1;
}

}  // namespace tamblo::a11y
