// What the plugin's D-Bus files share: the plugin's connection and the windows as last read, the objects' paths and
// references, and the handlers of the AT-SPI interfaces, one file each. What the objects are is model.h's.
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/a11y/atspi/model.h"
#include "platform/a11y/plugin.h"

namespace tamblo::a11y {

// The plugin's one instance.
struct Plugin {
  const TamA11yHost* host = nullptr;
  DBusConnection* bus = nullptr;  // set once connected
  std::string unique;             // this connection's name on the accessibility bus
  std::string desktopName;        // the registry's desktop, the application's parent once Embed has answered
  std::string desktopPath;
  std::int32_t appId = 0;
  View view;
};

Plugin& Self();

// Reads the windows' state through the host.
View ReadView(const TamA11yHost& host);

// Object paths, both ways; FromPath is false for a path that names no node.
std::string PathOf(Node node);
bool FromPath(const char* path, Node& node);

// AtspiCoordType SCREEN: coordinates on the screen, not within the window or the parent.
inline constexpr std::uint32_t kScreenCoords = 0;

// The node's box in the given AtspiCoordType coordinates; a window's client area stands for the window.
TamA11yRect BoxOf(Node node, std::uint32_t coords);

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

// Sends events to the accessibility bus.
void Emit(std::vector<Event>& events);

// Reads the windows anew and reports to the bus what changed since the last read.
void Refresh();

// Connects the bus's sockets and timers to the host's event loop.
void AttachToLoop(DBusConnection* bus, const TamA11yHost& host);

// The key events held for the screen reader: offered to the registry's device event controller, and decided in
// order once it answers or does not answer in time.
int OfferKey(const TamA11yKey* key);

}  // namespace tamblo::a11y
