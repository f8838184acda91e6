// What the plugin's files share: the objects it shows on the accessibility bus, the window's state as last read,
// and the handlers of the AT-SPI interfaces, one file each.
#pragma once

#include <dbus/dbus.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "types/text.h"
#include "platform/a11y/plugin.h"

namespace tamblo::a11y {

// AT-SPI's state numbers (AtspiStateType), bits of the 64-bit set.
enum State : unsigned {
  kActive = 1,
  kEditable = 7,
  kEnabled = 8,
  kFocusable = 11,
  kFocused = 12,
  kMultiLine = 17,
  kSensitive = 24,
  kShowing = 25,
  kSingleLine = 26,
  kVisible = 30,
  kInvalidEntry = 36,
  kSelectableText = 38,
  kIsDefault = 39,
};

// The D-Bus interfaces the nodes serve.
inline constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
inline constexpr const char* kApplication = "org.a11y.atspi.Application";
inline constexpr const char* kComponent = "org.a11y.atspi.Component";
inline constexpr const char* kText = "org.a11y.atspi.Text";
inline constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
inline constexpr const char* kAction = "org.a11y.atspi.Action";

// The objects: the application, its window, and the window's controls in tab order.
enum class Node { Root, Frame, Prompt, Answr, EMsg, OKbut };
inline constexpr std::array<Node, 6> kNodes{Node::Root,  Node::Frame, Node::Prompt,
                                            Node::Answr, Node::EMsg,  Node::OKbut};

// The window as the plugin last read it.
struct View {
  std::array<Text, kTamControls> texts;  // as shown: the masked answer is "*"s
  bool masked = true;
  int caret = 0;
  int focus = -1;
  bool shown = false;
};

// The plugin's one instance.
struct Plugin {
  const TamA11yHost* host = nullptr;
  DBusConnection* bus = nullptr;
  std::string unique;       // this connection's name on the accessibility bus
  std::string desktopName;  // the registry's desktop, the application's parent once Embed has answered
  std::string desktopPath;
  std::int32_t appId = 0;
  View view;
};

Plugin& Self();

// Reads the window's state through the host.
View ReadView(const TamA11yHost& host);

// The control a node stands for, or -1 for the application and the window.
int ControlOf(Node node);

// Object paths, both ways; FromPath is false for a path that names no node.
std::string PathOf(Node node);
bool FromPath(const char* path, Node& node);

// The node's parent (the application's parent is the desktop, outside Tamblo) and children.
Node ParentOf(Node node);
std::vector<Node> ChildrenOf(Node node);

// What a screen reader reads of a node, from the view: AT-SPI role (number and name) and state numbers, the
// accessible name, the relations (AT-SPI relation number and targets), and the D-Bus interfaces the node serves.
std::uint32_t RoleOf(Node node, const View& view);
const char* RoleNameOf(Node node, const View& view);
std::uint64_t StatesOf(Node node, const View& view);
// The name of a state StatesOf sets, as state-change events carry it; null for any other.
const char* StateName(unsigned state);
Text NameOf(Node node, const View& view);
std::vector<std::pair<std::uint32_t, std::vector<Node>>> RelationsOf(Node node, const View& view);
std::vector<const char*> InterfacesOf(Node node);

// AtspiCoordType SCREEN: coordinates on the screen, not within the window or the parent.
inline constexpr std::uint32_t kScreenCoords = 0;

// The node's box in the given AtspiCoordType coordinates; the window's client area stands for the window.
TamA11yRect BoxOf(Node node, std::uint32_t coords);

// True when the node serves the named D-Bus interface.
bool Serves(Node node, const char* interface);

// The access key a caption marks with "&", lower case, or 0.
char32_t AccessKeyOf(const Text& caption);

// Appending replies and signal arguments: a node's (so) reference, the null reference, the desktop reference,
// and variants of a string, an int and a reference.
void AppendRef(DBusMessageIter& iter, Node node);
void AppendNullRef(DBusMessageIter& iter);
void AppendDesktopRef(DBusMessageIter& iter);
void AppendString(DBusMessageIter& iter, const std::string& text);
void AppendVariant(DBusMessageIter& iter, const std::string& text);
void AppendVariant(DBusMessageIter& iter, std::int32_t value);
void AppendVariant(DBusMessageIter& iter, Node node);

// A reply holding one value of a basic type, int32 values one after another or (asStruct) in one struct, and an
// error reply.
DBusMessage* ReplyBool(DBusMessage* call, bool value);
DBusMessage* ReplyInt(DBusMessage* call, std::int32_t value);
DBusMessage* ReplyUint(DBusMessage* call, std::uint32_t value);
DBusMessage* ReplyInts(DBusMessage* call, std::initializer_list<std::int32_t> values, bool asStruct = false);
DBusMessage* ReplyString(DBusMessage* call, const std::string& text);
DBusMessage* ReplyInvalidArgs(DBusMessage* call);

// The interfaces' method handlers: each returns the reply, or null when the method is not one it serves.
DBusMessage* HandleAccessible(Node node, DBusMessage* call);
DBusMessage* HandleApplication(Node node, DBusMessage* call);
DBusMessage* HandleComponent(Node node, DBusMessage* call);
DBusMessage* HandleText(Node node, DBusMessage* call);
DBusMessage* HandleEditableText(Node node, DBusMessage* call);
DBusMessage* HandleAction(Node node, DBusMessage* call);

// org.freedesktop.DBus.Properties on a node: Get, GetAll and Set.
DBusMessage* HandleProperties(Node node, DBusMessage* call);

// Appends a property's value as a variant; false when the interface has no such property for the node.
bool AppendAccessibleProperty(Node node, const std::string& name, DBusMessageIter& iter);
bool AppendApplicationProperty(const std::string& name, DBusMessageIter& iter);
bool AppendTextProperty(Node node, const std::string& name, DBusMessageIter& iter);
bool AppendActionProperty(Node node, const std::string& name, DBusMessageIter& iter);

// Reads the window anew and reports to the bus what changed since the last read.
void Refresh();

// Reports to the bus how `after` differs from `before`.
void ReportChanges(const View& before, const View& after);

// Announces the window as it is when the plugin starts, since it came up before the plugin did.
void ReportWindow(const View& view);

// Connects the bus's sockets and timers to the host's event loop.
void AttachToLoop(DBusConnection* bus, const TamA11yHost& host);

}  // namespace tamblo::a11y
