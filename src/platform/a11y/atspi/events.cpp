// Reading the windows through the host, and sending the events that tell a screen reader what changed.
#include <string>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

void Send(const Event& event) {
  const Plugin& self = Self();
  const std::string interface = "org.a11y.atspi.Event." + event.kind;
  DBusMessage* signal = dbus_message_new_signal(PathOf(event.node).c_str(), interface.c_str(), event.member.c_str());
  if (signal == nullptr) return;
  DBusMessageIter iter;
  DBusMessageIter properties;
  dbus_message_iter_init_append(signal, &iter);
  AppendString(iter, event.minor);
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &event.detail1);
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &event.detail2);
  if (event.hasNode) {
    AppendVariant(iter, event.about);
  } else if (event.isText) {
    AppendVariant(iter, event.text);
  } else {
    AppendVariant(iter, event.number);
  }
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &properties);
  dbus_message_iter_close_container(&iter, &properties);
  dbus_connection_send(self.bus, signal, nullptr);
  dbus_message_unref(signal);
}

}  // namespace

Plugin& Self() {
  static Plugin plugin;
  return plugin;
}

View ReadView(const TamA11yHost& host) {
  View view;
  for (int control = 0; control < kTamControls; ++control) {
    const char* text = host.shownText(host.data, control);
    view.texts[static_cast<std::size_t>(control)] = FromUtf8(text == nullptr ? "" : text);
  }
  view.title = FromUtf8(host.title == nullptr ? "" : host.title);
  view.masked = host.masked(host.data) != 0;
  view.valid = host.answerValid(host.data) != 0;
  view.caret = host.caret(host.data);
  view.focus = host.focus(host.data);
  view.queryShown = host.shown(host.data, kTamQuery) != 0;
  view.failureShown = host.shown(host.data, kTamFailure) != 0;
  return view;
}

void Emit(std::vector<Event>& events) {
  if (Self().bus != nullptr) {
    for (const Event& event : events) Send(event);
  }
  WipeEvents(events);
}

void Refresh() {
  Plugin& self = Self();
  View now = ReadView(*self.host);
  std::vector<Event> events = ChangesBetween(self.view, now);
  Emit(events);
  for (Text& text : self.view.texts) Wipe(text);
  self.view = std::move(now);
}

}  // namespace tamblo::a11y
