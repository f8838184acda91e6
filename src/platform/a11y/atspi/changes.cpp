// The events a screen reader follows the windows by: windows coming, focus, activation, names, texts, the caret and
// states, worked out from two readings of the windows.
#include <algorithm>

#include "platform/a11y/atspi/model.h"

namespace tamblo::a11y {

namespace {

class Events {
 public:
  void Add(Node node, const char* kind, const char* member, std::string minor, std::int32_t detail1 = 0,
           std::int32_t detail2 = 0) {
    Event event;
    event.node = node;
    event.kind = kind;
    event.member = member;
    event.minor = std::move(minor);
    event.detail1 = detail1;
    event.detail2 = detail2;
    list_.push_back(std::move(event));
  }
  void AddText(Node node, const char* kind, const char* member, std::string minor, std::int32_t detail1,
               std::int32_t detail2, std::string text) {
    Add(node, kind, member, std::move(minor), detail1, detail2);
    list_.back().isText = true;
    list_.back().text = std::move(text);
  }
  void AddNumber(Node node, const char* kind, const char* member, std::string minor, std::int32_t number) {
    Add(node, kind, member, std::move(minor));
    list_.back().number = number;
  }
  void AddNode(Node node, const char* kind, const char* member, std::string minor, std::int32_t detail1,
               Node about) {
    Add(node, kind, member, std::move(minor), detail1);
    list_.back().hasNode = true;
    list_.back().about = about;
  }
  std::vector<Event> Take() { return std::move(list_); }

 private:
  std::vector<Event> list_;
};

// A changed text as one removal and one insertion between what both versions share at their ends.
void TextChange(Events& events, Node node, const Text& before, const Text& after) {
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
    events.AddText(node, "Object", "TextChanged", minor, at, static_cast<std::int32_t>(part->size()), ToUtf8(*part));
  }
  Wipe(removed);
  Wipe(inserted);
}

bool Has(std::uint64_t states, unsigned state) { return (states >> state & 1U) != 0; }

bool IsWindow(Node node) { return node == Node::Frame || node == Node::Alert; }

}  // namespace

std::vector<Event> ChangesBetween(const View& before, const View& after) {
  Events events;
  // Windows that went and came, first, so that what follows is about objects a screen reader already knows.
  const std::vector<Node> windowsBefore = ChildrenOf(Node::Root, before);
  const std::vector<Node> windowsAfter = ChildrenOf(Node::Root, after);
  for (std::size_t i = 0; i < windowsBefore.size(); ++i) {
    const Node window = windowsBefore[i];
    if (std::ranges::find(windowsAfter, window) != windowsAfter.end()) continue;
    events.AddNode(Node::Root, "Object", "ChildrenChanged", "remove", static_cast<std::int32_t>(i), window);
  }
  for (std::size_t i = 0; i < windowsAfter.size(); ++i) {
    const Node window = windowsAfter[i];
    if (std::ranges::find(windowsBefore, window) != windowsBefore.end()) continue;
    events.AddNode(Node::Root, "Object", "ChildrenChanged", "add", static_cast<std::int32_t>(i), window);
    events.AddText(window, "Window", "Create", "", 0, 0, ToUtf8(NameOf(window, after)));
  }
  if (RoleOf(Node::Answr, before) != RoleOf(Node::Answr, after)) {
    events.AddNumber(Node::Answr, "Object", "PropertyChange", "accessible-role",
                     static_cast<std::int32_t>(RoleOf(Node::Answr, after)));
  }
  for (const Node node : kNodes) {
    const Text name = NameOf(node, after);
    if (name != NameOf(node, before)) {
      events.AddText(node, "Object", "PropertyChange", "accessible-name", 0, 0, ToUtf8(name));
    }
  }
  for (const Node node : {Node::Prompt, Node::Answr, Node::EMsg, Node::AlertText}) {
    TextChange(events, node, TextOf(node, before), TextOf(node, after));
  }
  if (before.caret != after.caret || before.texts[kTamAnswr] != after.texts[kTamAnswr]) {
    events.Add(Node::Answr, "Object", "TextCaretMoved", "", after.caret);
  }
  // Losses first, so that no screen reader ever sees two controls focused at once; a window is activated before
  // its control takes the focus, and deactivated after the control lost it.
  for (const Node node : kNodes) {
    const std::uint64_t lost = StatesOf(node, before) & ~StatesOf(node, after);
    for (unsigned state = 0; state < 64; ++state) {
      if (Has(lost, state) && StateName(state) != nullptr) {
        events.Add(node, "Object", "StateChanged", StateName(state), 0);
      }
    }
  }
  for (const Node node : kNodes) {
    if (IsWindow(node) && Has(StatesOf(node, before) & ~StatesOf(node, after), kActive)) {
      events.AddText(node, "Window", "Deactivate", "", 0, 0, ToUtf8(NameOf(node, after)));
    }
  }
  for (const Node node : kNodes) {
    if (IsWindow(node) && Has(StatesOf(node, after) & ~StatesOf(node, before), kActive)) {
      events.AddText(node, "Window", "Activate", "", 0, 0, ToUtf8(NameOf(node, after)));
    }
  }
  for (const Node node : kNodes) {
    const std::uint64_t gained = StatesOf(node, after) & ~StatesOf(node, before);
    for (unsigned state = 0; state < 64; ++state) {
      if (Has(gained, state) && StateName(state) != nullptr) {
        events.Add(node, "Object", "StateChanged", StateName(state), 1);
      }
    }
    if (Has(gained, kFocused)) events.Add(node, "Focus", "Focus", "");
  }
  return events.Take();
}

std::vector<Event> Arrival(const View& view) {
  // As the windows were before the plugin came: not yet up, and not focused.
  View before = view;
  before.queryShown = false;
  before.failureShown = false;
  before.focus = -1;
  std::vector<Event> events = ChangesBetween(before, view);
  for (Text& text : before.texts) Wipe(text);
  return events;
}

void WipeEvents(std::vector<Event>& events) {
  for (Event& event : events) Wipe(event.text);
}

}  // namespace tamblo::a11y
