// What a screen reader sees of Tamblo, as pure functions of the windows' state: the objects, their roles, states,
// names and relations, the interfaces each serves, the spans of their texts, and the events that tell a change. No
// D-Bus here, so unit tables test all of it without a bus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/a11y/plugin.h"
#include "types/text.h"

namespace tamblo::a11y {

// AT-SPI's state numbers (AtspiStateType), bits of the 64-bit set.
enum State : unsigned {
  kActive = 1,
  kEditable = 7,
  kEnabled = 8,
  kFocusable = 11,
  kFocused = 12,
  kModal = 16,
  kMultiLine = 17,
  kSensitive = 24,
  kShowing = 25,
  kSingleLine = 26,
  kVisible = 30,
  kInvalidEntry = 36,
  kSelectableText = 38,
  kIsDefault = 39,
};

// The objects: the application; the query window and its controls in tab order; the failure box, its text and OK.
enum class Node { Root, Frame, Prompt, Answr, EMsg, OKbut, Alert, AlertText, AlertOK };
inline constexpr std::array<Node, 9> kNodes{Node::Root,  Node::Frame, Node::Prompt,    Node::Answr,  Node::EMsg,
                                            Node::OKbut, Node::Alert, Node::AlertText, Node::AlertOK};

// The windows as the plugin last read them.
struct View {
  std::array<Text, kTamControls> texts;  // as shown: the masked answer is "*"s
  Text title;                            // the query window's
  bool masked = true;
  bool valid = false;  // OK would take the answer as it stands
  int caret = 0;
  int focus = -1;
  bool queryShown = false;
  bool failureShown = false;
};

// The D-Bus interfaces the objects serve, and the properties each has, in one table.
enum class Interface { Accessible, Application, Component, Text, EditableText, Action };
struct InterfaceInfo {
  Interface id;
  const char* name;
  std::vector<const char*> properties;
};
const std::vector<InterfaceInfo>& Interfaces();
const InterfaceInfo* FindInterface(const char* name);

// The interfaces a node serves.
std::vector<Interface> InterfacesOf(Node node);
bool Serves(Node node, Interface interface);

// The control a node stands for (kTamQuery and kTamFailure for the windows), or kTamControls for the application.
int ControlOf(Node node);

// The name that ends the node's object path, and back; false for a name that is no node's.
const char* PathNameOf(Node node);
bool FromPathName(std::string_view name, Node& node);

// The node's parent (the application's is the desktop, outside Tamblo) and children: the application's are the
// windows that are up.
Node ParentOf(Node node);
std::vector<Node> ChildrenOf(Node node, const View& view);

// What a screen reader reads of a node: AT-SPI role (number and name), states, accessible name, and relations
// (AT-SPI relation number and targets).
std::uint32_t RoleOf(Node node, const View& view);
const char* RoleNameOf(Node node, const View& view);
std::uint64_t StatesOf(Node node, const View& view);
// The name of a state StatesOf sets, as state-change events carry it; null for any other.
const char* StateName(unsigned state);
Text NameOf(Node node, const View& view);
std::vector<std::pair<std::uint32_t, std::vector<Node>>> RelationsOf(Node node, const View& view);

// The access key a caption marks with "&", lower case, or 0.
char32_t AccessKeyOf(const Text& caption);

// The text a node offers through org.a11y.atspi.Text; empty for nodes without text.
const Text& TextOf(Node node, const View& view);

// The ranges of text a screen reader asks for: a character, a word, or the whole single line.
enum class Unit { Char, Word, Line };
struct Span {
  std::int32_t start;
  std::int32_t end;
};
// A text's length in characters, and an offset held to 0..length.
std::int32_t CharCount(const Text& text);
std::int32_t ClampOffset(std::int32_t offset, const Text& text);
Unit BoundaryUnit(std::uint32_t boundary);
Unit GranularityUnit(std::uint32_t granularity);
// The unit holding `offset`, the one before it and the one after it; a word runs to the next word's start.
Span SpanAt(const Text& text, std::int32_t offset, Unit unit);
Span SpanBefore(const Text& text, std::int32_t offset, Unit unit);
Span SpanAfter(const Text& text, std::int32_t offset, Unit unit);

// One AT-SPI event: org.a11y.atspi.Event.<kind>.<member>(minor, detail1, detail2, data), where data is a string, an
// int, or (when `about` is set) a reference to that node.
struct Event {
  Node node = Node::Root;
  std::string kind;
  std::string member;
  std::string minor;
  std::int32_t detail1 = 0;
  std::int32_t detail2 = 0;
  std::string text;
  std::int32_t number = 0;
  bool isText = false;
  bool hasNode = false;
  Node about = Node::Root;
};

// The events that tell a screen reader how `after` differs from `before`, in the order they must be sent.
std::vector<Event> ChangesBetween(const View& before, const View& after);

// The events that announce the windows as they are when the plugin starts, since they came up before it did.
std::vector<Event> Arrival(const View& view);

// Overwrites the texts an event list holds, so no copy of a typed answer outlives its sending.
void WipeEvents(std::vector<Event>& events);

}  // namespace tamblo::a11y
