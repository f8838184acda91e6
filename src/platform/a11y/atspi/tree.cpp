#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// AT-SPI's role numbers (AtspiRole).
constexpr std::uint32_t kRoleFrame = 23;
constexpr std::uint32_t kRoleLabel = 29;
constexpr std::uint32_t kRolePasswordText = 40;
constexpr std::uint32_t kRolePushButton = 43;
constexpr std::uint32_t kRoleText = 61;
constexpr std::uint32_t kRoleApplication = 75;
// Browsers show an alert, a message that appears in the page for the user's attention, with this role.
constexpr std::uint32_t kRoleNotification = 101;

// AT-SPI's relation numbers (AtspiRelationType).
constexpr std::uint32_t kLabelFor = 1;
constexpr std::uint32_t kLabelledBy = 2;
constexpr std::uint32_t kErrorMessage = 21;
constexpr std::uint32_t kErrorFor = 22;

constexpr std::string_view kPathBase = "/org/a11y/atspi/accessible/";

struct NodeName {
  Node node;
  const char* name;
};

constexpr std::array<NodeName, kNodes.size()> kPathNames{{{Node::Root, "root"},
                                                          {Node::Frame, "frame"},
                                                          {Node::Prompt, "prompt"},
                                                          {Node::Answr, "answr"},
                                                          {Node::EMsg, "emsg"},
                                                          {Node::OKbut, "okbut"}}};

std::uint64_t Bits(std::initializer_list<State> states) {
  std::uint64_t bits = 0;
  for (const State state : states) bits |= std::uint64_t{1} << state;
  return bits;
}

bool MessageShown(const View& view) { return !view.texts[kTamEMsg].empty(); }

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
  view.masked = host.masked(host.data) != 0;
  view.caret = host.caret(host.data);
  view.focus = host.focus(host.data);
  view.shown = host.shown(host.data) != 0;
  return view;
}

int ControlOf(Node node) {
  switch (node) {
    case Node::Prompt: return kTamPrompt;
    case Node::Answr: return kTamAnswr;
    case Node::EMsg: return kTamEMsg;
    case Node::OKbut: return kTamOKbut;
    case Node::Root:
    case Node::Frame: break;
  }
  return -1;
}

std::string PathOf(Node node) {
  for (const NodeName& entry : kPathNames) {
    if (entry.node == node) return std::string(kPathBase) + entry.name;
  }
  return {};
}

bool FromPath(const char* path, Node& node) {
  const std::string_view text(path == nullptr ? "" : path);
  if (text.substr(0, kPathBase.size()) != kPathBase) return false;
  for (const NodeName& entry : kPathNames) {
    if (text.substr(kPathBase.size()) == entry.name) {
      node = entry.node;
      return true;
    }
  }
  return false;
}

Node ParentOf(Node node) {
  if (node == Node::Root || node == Node::Frame) return Node::Root;
  return Node::Frame;
}

std::vector<Node> ChildrenOf(Node node) {
  if (node == Node::Root) return {Node::Frame};
  if (node == Node::Frame) return {Node::Prompt, Node::Answr, Node::EMsg, Node::OKbut};
  return {};
}

std::uint32_t RoleOf(Node node, const View& view) {
  switch (node) {
    case Node::Root: return kRoleApplication;
    case Node::Frame: return kRoleFrame;
    case Node::Prompt: return kRoleLabel;
    case Node::Answr: return view.masked ? kRolePasswordText : kRoleText;
    case Node::EMsg: return kRoleNotification;
    case Node::OKbut: return kRolePushButton;
  }
  return 0;
}

const char* StateName(unsigned state) {
  switch (state) {
    case kActive: return "active";
    case kEditable: return "editable";
    case kEnabled: return "enabled";
    case kFocusable: return "focusable";
    case kFocused: return "focused";
    case kMultiLine: return "multi-line";
    case kSensitive: return "sensitive";
    case kShowing: return "showing";
    case kSingleLine: return "single-line";
    case kVisible: return "visible";
    case kInvalidEntry: return "invalid-entry";
    case kSelectableText: return "selectable-text";
    case kIsDefault: return "is-default";
    default: return nullptr;
  }
}

const char* RoleNameOf(Node node, const View& view) {
  switch (RoleOf(node, view)) {
    case kRoleFrame: return "frame";
    case kRoleLabel: return "label";
    case kRolePasswordText: return "password text";
    case kRolePushButton: return "push button";
    case kRoleText: return "text";
    case kRoleApplication: return "application";
    case kRoleNotification: return "notification";
    default: return "unknown";
  }
}

std::uint64_t StatesOf(Node node, const View& view) {
  if (node == Node::Root) return 0;
  std::uint64_t states = Bits({kEnabled, kSensitive});
  // The message line is there only while it says something.
  const bool visible = node != Node::EMsg || MessageShown(view);
  if (visible) states |= Bits({kVisible});
  if (visible && view.shown) states |= Bits({kShowing});
  const int control = ControlOf(node);
  switch (node) {
    case Node::Frame:
      if (view.focus >= 0) states |= Bits({kActive});
      break;
    case Node::Prompt: states |= Bits({kMultiLine}); break;
    case Node::Answr:
      states |= Bits({kFocusable, kEditable, kSingleLine});
      if (!view.masked) states |= Bits({kSelectableText});
      if (MessageShown(view)) states |= Bits({kInvalidEntry});
      break;
    case Node::OKbut: states |= Bits({kFocusable, kIsDefault}); break;
    case Node::Root:
    case Node::EMsg: break;
  }
  if (control >= 0 && control == view.focus) states |= Bits({kFocused});
  return states;
}

char32_t AccessKeyOf(const Text& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != U'&') continue;
    const char32_t key = caption[i + 1];
    if (key != U'&') return key >= U'A' && key <= U'Z' ? key - U'A' + U'a' : key;
    ++i;
  }
  return 0;
}

Text NameOf(Node node, const View& view) {
  switch (node) {
    case Node::Root: return U"tamblo";
    case Node::Frame: return FromUtf8(Self().host->title);
    case Node::Prompt:
    case Node::Answr: return view.texts[kTamPrompt];  // the box is named by its label
    case Node::EMsg: return view.texts[kTamEMsg];
    case Node::OKbut: {
      // The caption without its access-key marks: "&OK" reads "OK", "&&" reads "&".
      Text name;
      const Text& caption = view.texts[kTamOKbut];
      for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == U'&' && i + 1 < caption.size()) ++i;
        name.push_back(caption[i]);
      }
      return name;
    }
  }
  return {};
}

std::vector<std::pair<std::uint32_t, std::vector<Node>>> RelationsOf(Node node, const View& view) {
  std::vector<std::pair<std::uint32_t, std::vector<Node>>> relations;
  if (node == Node::Prompt) relations.push_back({kLabelFor, {Node::Answr}});
  if (node == Node::Answr) relations.push_back({kLabelledBy, {Node::Prompt}});
  if (MessageShown(view) && node == Node::Answr) relations.push_back({kErrorMessage, {Node::EMsg}});
  if (MessageShown(view) && node == Node::EMsg) relations.push_back({kErrorFor, {Node::Answr}});
  return relations;
}

bool Serves(Node node, const char* interface) {
  return std::ranges::any_of(InterfacesOf(node),
                             [interface](const char* name) { return std::strcmp(name, interface) == 0; });
}

std::vector<const char*> InterfacesOf(Node node) {
  switch (node) {
    case Node::Root: return {kAccessible, kApplication};
    case Node::Frame: return {kAccessible, kComponent};
    case Node::Prompt:
    case Node::EMsg: return {kAccessible, kComponent, kText};
    case Node::Answr: return {kAccessible, kComponent, kText, kEditableText};
    case Node::OKbut: return {kAccessible, kComponent, kAction};
  }
  return {};
}

}  // namespace tamblo::a11y
