// The events a screen reader follows the window by: focus, window activation, names, texts, the caret and states.
#include <string>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

template <typename Data>
void Emit(Node node, const char* kind, const char* member, const char* minor, std::int32_t detail1,
          std::int32_t detail2, const Data& data) {
  const Plugin& self = Self();
  if (self.bus == nullptr) return;
  const std::string interface = std::string("org.a11y.atspi.Event.") + kind;
  DBusMessage* signal = dbus_message_new_signal(PathOf(node).c_str(), interface.c_str(), member);
  if (signal == nullptr) return;
  DBusMessageIter iter;
  DBusMessageIter properties;
  dbus_message_iter_init_append(signal, &iter);
  AppendString(iter, minor);
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &detail1);
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &detail2);
  AppendVariant(iter, data);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &properties);
  dbus_message_iter_close_container(&iter, &properties);
  dbus_connection_send(self.bus, signal, nullptr);
  dbus_message_unref(signal);
}

void EmitState(Node node, unsigned state, bool on) {
  const char* name = StateName(state);
  if (name != nullptr) Emit(node, "Object", "StateChanged", name, on ? 1 : 0, 0, std::int32_t{0});
}

// A changed text as one removal and one insertion between what both versions share at their ends.
void ReportText(Node node, const Text& before, const Text& after) {
  if (before == after) return;
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const auto at = static_cast<std::int32_t>(prefix);
  Text removed = before.substr(prefix, before.size() - prefix - suffix);
  Text inserted = after.substr(prefix, after.size() - prefix - suffix);
  for (auto [minor, part] : {std::pair{"delete", &removed}, std::pair{"insert", &inserted}}) {
    if (part->empty()) continue;
    std::string utf8 = ToUtf8(*part);
    Emit(node, "Object", "TextChanged", minor, at, static_cast<std::int32_t>(part->size()), utf8);
    Wipe(utf8);
  }
  Wipe(removed);
  Wipe(inserted);
}

}  // namespace

void ReportChanges(const View& before, const View& after) {
  if (RoleOf(Node::Answr, before) != RoleOf(Node::Answr, after)) {
    Emit(Node::Answr, "Object", "PropertyChange", "accessible-role", 0, 0,
         static_cast<std::int32_t>(RoleOf(Node::Answr, after)));
  }
  for (const Node node : kNodes) {
    const Text name = NameOf(node, after);
    if (name != NameOf(node, before)) Emit(node, "Object", "PropertyChange", "accessible-name", 0, 0, ToUtf8(name));
  }
  for (const Node node : {Node::Prompt, Node::Answr, Node::EMsg}) {
    const auto control = static_cast<std::size_t>(ControlOf(node));
    ReportText(node, before.texts[control], after.texts[control]);
  }
  if (before.caret != after.caret || before.texts[kTamAnswr] != after.texts[kTamAnswr]) {
    Emit(Node::Answr, "Object", "TextCaretMoved", "", after.caret, 0, std::int32_t{0});
  }
  // Losses first, so that no screen reader ever sees two controls focused at once; the window is activated before
  // its control takes the focus, and deactivated after the control lost it.
  for (const Node node : kNodes) {
    const std::uint64_t lost = StatesOf(node, before) & ~StatesOf(node, after);
    for (unsigned state = 0; state < 64; ++state) {
      if ((lost >> state & 1U) != 0) EmitState(node, state, false);
    }
    if (node == Node::Frame && (lost >> kActive & 1U) != 0) {
      Emit(node, "Window", "Deactivate", "", 0, 0, ToUtf8(NameOf(node, after)));
    }
  }
  for (const Node node : kNodes) {
    const std::uint64_t gained = StatesOf(node, after) & ~StatesOf(node, before);
    if (node == Node::Frame && (gained >> kActive & 1U) != 0) {
      Emit(node, "Window", "Activate", "", 0, 0, ToUtf8(NameOf(node, after)));
    }
    for (unsigned state = 0; state < 64; ++state) {
      if ((gained >> state & 1U) != 0) EmitState(node, state, true);
    }
    if ((gained >> kFocused & 1U) != 0) Emit(node, "Focus", "Focus", "", 0, 0, std::int32_t{0});
  }
}

void ReportWindow(const View& view) {
  // As the window was before the plugin came: not yet shown, and not focused.
  View before = view;
  before.shown = false;
  before.focus = -1;
  Emit(Node::Frame, "Window", "Create", "", 0, 0, ToUtf8(NameOf(Node::Frame, view)));
  ReportChanges(before, view);
  for (Text& text : before.texts) Wipe(text);
}

void Refresh() {
  Plugin& self = Self();
  View now = ReadView(*self.host);
  ReportChanges(self.view, now);
  for (Text& text : self.view.texts) Wipe(text);
  self.view = std::move(now);
}

}  // namespace tamblo::a11y
