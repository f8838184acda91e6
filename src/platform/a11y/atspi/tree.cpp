// The objects a screen reader finds, and what it reads of each: a function of the windows' state alone.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/a11y/atspi/model.h"
#include "platform/design/failbox.h"

namespace tamblo::a11y {

namespace {

// AT-SPI's role numbers (AtspiRole).
constexpr std::uint32_t kRoleAlert = 2;
constexpr std::uint32_t kRoleDialog = 16;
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

struct NodeInfo {
  Node node = Node::Root;
  const char* pathName = "";
  int control = kTamControls;
  std::initializer_list<Interface> interfaces;
};

// Every node: its object path's last part, the control it stands for, and the interfaces it serves.
const std::array<NodeInfo, kNodes.size()>& Nodes() {
  static const std::array<NodeInfo, kNodes.size()> nodes{{
      {Node::Root, "root", kTamControls, {Interface::Accessible, Interface::Application}},
      {Node::Frame, "frame", kTamQuery, {Interface::Accessible, Interface::Component}},
      {Node::Prompt, "prompt", kTamPrompt, {Interface::Accessible, Interface::Component, Interface::Text}},
      {Node::Answr, "answr", kTamAnswr, {Interface::Accessible, Interface::Component, Interface::Text, Interface::EditableText}},
      {Node::EMsg, "emsg", kTamEMsg, {Interface::Accessible, Interface::Component, Interface::Text}},
      {Node::OKbut, "okbut", kTamOKbut, {Interface::Accessible, Interface::Component, Interface::Action}},
      {Node::Alert, "alert", kTamFailure, {Interface::Accessible, Interface::Component}},
      {Node::AlertText, "alerttext", kTamFailText, {Interface::Accessible, Interface::Component, Interface::Text}},
      {Node::AlertOK, "alertok", kTamFailOK, {Interface::Accessible, Interface::Component, Interface::Action}},
  }};
  return nodes;
}

const NodeInfo& InfoOf(Node node) { return Nodes()[static_cast<std::size_t>(node)]; }

std::uint64_t Bits(std::initializer_list<State> states) {
  std::uint64_t bits = 0;
  for (const State state : states) bits |= std::uint64_t{1} << state;
  return bits;
}

bool MessageShown(const View& view) { return !view.texts[kTamEMsg].empty(); }

bool InQuery(Node node) { return ParentOf(node) == Node::Frame || node == Node::Frame; }

bool WindowShown(Node node, const View& view) { return InQuery(node) ? view.queryShown : view.failureShown; }

// A caption without its access-key marks: "&OK" reads "OK", "&&" reads "&".
Text WithoutMarks(const Text& caption) {
  Text name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == U'&' && i + 1 < caption.size()) ++i;
    name.push_back(caption[i]);
  }
  return name;
}

}  // namespace

const std::vector<InterfaceInfo>& Interfaces() {
  static const std::vector<InterfaceInfo> interfaces{
      {Interface::Accessible,
       "org.a11y.atspi.Accessible",
       {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"}},
      {Interface::Application, "org.a11y.atspi.Application", {"ToolkitName", "Version", "AtspiVersion", "Id"}},
      {Interface::Component, "org.a11y.atspi.Component", {}},
      {Interface::Text, "org.a11y.atspi.Text", {"CharacterCount", "CaretOffset"}},
      {Interface::EditableText, "org.a11y.atspi.EditableText", {}},
      {Interface::Action, "org.a11y.atspi.Action", {"NActions"}},
  };
  return interfaces;
}

const InterfaceInfo* FindInterface(const char* name) {
  if (name == nullptr) return nullptr;
  for (const InterfaceInfo& info : Interfaces()) {
    if (std::strcmp(info.name, name) == 0) return &info;
  }
  return nullptr;
}

std::vector<Interface> InterfacesOf(Node node) { return InfoOf(node).interfaces; }

bool Serves(Node node, Interface interface) {
  const std::initializer_list<Interface>& served = InfoOf(node).interfaces;
  return std::ranges::find(served, interface) != served.end();
}

int ControlOf(Node node) { return InfoOf(node).control; }

const char* PathNameOf(Node node) { return InfoOf(node).pathName; }

bool FromPathName(std::string_view name, Node& node) {
  for (const NodeInfo& info : Nodes()) {
    if (name == info.pathName) {
      node = info.node;
      return true;
    }
  }
  return false;
}

Node ParentOf(Node node) {
  switch (node) {
    case Node::Root:
    case Node::Frame:
    case Node::Alert: return Node::Root;
    case Node::AlertText:
    case Node::AlertOK: return Node::Alert;
    default: return Node::Frame;
  }
}

std::vector<Node> ChildrenOf(Node node, const View& view) {
  switch (node) {
    case Node::Root: {
      std::vector<Node> windows;
      if (view.queryShown) windows.push_back(Node::Frame);
      if (view.failureShown) windows.push_back(Node::Alert);
      return windows;
    }
    case Node::Frame: return {Node::Prompt, Node::Answr, Node::EMsg, Node::OKbut};
    case Node::Alert: return {Node::AlertText, Node::AlertOK};
    default: return {};
  }
}

std::uint32_t RoleOf(Node node, const View& view) {
  switch (node) {
    case Node::Root: return kRoleApplication;
    case Node::Frame: return kRoleDialog;
    case Node::Alert: return kRoleAlert;
    case Node::Prompt:
    case Node::AlertText: return kRoleLabel;
    case Node::Answr: return view.masked ? kRolePasswordText : kRoleText;
    case Node::EMsg: return kRoleNotification;
    case Node::OKbut:
    case Node::AlertOK: return kRolePushButton;
  }
  return 0;
}

const char* RoleNameOf(Node node, const View& view) {
  switch (RoleOf(node, view)) {
    case kRoleAlert: return "alert";
    case kRoleDialog: return "dialog";
    case kRoleLabel: return "label";
    case kRolePasswordText: return "password text";
    case kRolePushButton: return "push button";
    case kRoleText: return "text";
    case kRoleApplication: return "application";
    case kRoleNotification: return "notification";
    default: return "unknown";
  }
}

const char* StateName(unsigned state) {
  switch (state) {
    case kActive: return "active";
    case kEditable: return "editable";
    case kEnabled: return "enabled";
    case kFocusable: return "focusable";
    case kFocused: return "focused";
    case kModal: return "modal";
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

std::uint64_t StatesOf(Node node, const View& view) {
  if (node == Node::Root) return 0;
  std::uint64_t states = Bits({kEnabled, kSensitive});
  // The message line is there only while it says something.
  const bool visible = node != Node::EMsg || MessageShown(view);
  if (visible) states |= Bits({kVisible});
  if (visible && WindowShown(node, view)) states |= Bits({kShowing});
  switch (node) {
    case Node::Frame:
      if (view.focus == kTamAnswr || view.focus == kTamOKbut) states |= Bits({kActive});
      break;
    case Node::Alert:
      states |= Bits({kModal});
      if (view.focus == kTamFailOK) states |= Bits({kActive});
      break;
    case Node::Prompt:
    case Node::AlertText: states |= Bits({kMultiLine}); break;
    case Node::Answr:
      states |= Bits({kFocusable, kEditable, kSingleLine});
      if (!view.masked) states |= Bits({kSelectableText});
      // The box is invalid while the refusal stands and the answer would still be refused.
      if (MessageShown(view) && !view.valid) states |= Bits({kInvalidEntry});
      break;
    case Node::OKbut:
    case Node::AlertOK: states |= Bits({kFocusable, kIsDefault}); break;
    case Node::Root:
    case Node::EMsg: break;
  }
  const int control = ControlOf(node);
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
    case Node::Frame: return view.title;
    case Node::Alert: return FromUtf8(failbox::kTitle);
    case Node::Prompt:
    case Node::Answr: return view.texts[kTamPrompt];  // the box is named by its label
    case Node::EMsg: return view.texts[kTamEMsg];
    case Node::AlertText: return view.texts[kTamFailText];
    case Node::OKbut: return WithoutMarks(view.texts[kTamOKbut]);
    case Node::AlertOK: return WithoutMarks(view.texts[kTamFailOK]);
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

const Text& TextOf(Node node, const View& view) {
  static const Text kNone;
  switch (node) {
    case Node::Prompt:
    case Node::Answr:
    case Node::EMsg:
    case Node::AlertText: return view.texts[static_cast<std::size_t>(ControlOf(node))];
    default: return kNone;
  }
}

}  // namespace tamblo::a11y
