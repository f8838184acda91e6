// org.a11y.atspi.Accessible, org.a11y.atspi.Application and org.freedesktop.DBus.Properties for every node.
#include <clocale>
#include <cstring>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// The name automation tools find a node by: the window's and controls' own names.
const char* IdOf(Node node) {
  switch (node) {
    case Node::Root: return "";
    case Node::Frame: return "TAMBLOf";
    case Node::Prompt: return "Prompt";
    case Node::Answr: return "Answr";
    case Node::EMsg: return "EMsg";
    case Node::OKbut: return "OKbut";
    case Node::Alert: return "FailureBox";
    case Node::AlertText: return "FailureText";
    case Node::AlertOK: return "FailureOK";
  }
  return "";
}

std::string Locale() {
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  return locale == nullptr ? "C" : locale;
}

bool AppendProperty(Node node, const InterfaceInfo& interface, const std::string& name, DBusMessageIter& iter) {
  if (!Serves(node, interface.id)) return false;
  switch (interface.id) {
    case Interface::Accessible: return AppendAccessibleProperty(node, name, iter);
    case Interface::Application: return AppendApplicationProperty(name, iter);
    case Interface::Text: return AppendTextProperty(node, name, iter);
    case Interface::Action: return AppendActionProperty(node, name, iter);
    case Interface::Component:
    case Interface::EditableText: break;
  }
  return false;
}

DBusMessage* GetAll(Node node, DBusMessage* call, const char* name) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter dict;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
  // An interface's properties belong to the nodes that serve it.
  const InterfaceInfo* interface = FindInterface(name);
  if (interface != nullptr && Serves(node, interface->id)) {
    for (const char* property : interface->properties) {
      DBusMessageIter entry;
      dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      AppendString(entry, property);
      AppendProperty(node, *interface, property, entry);
      dbus_message_iter_close_container(&dict, &entry);
    }
  }
  dbus_message_iter_close_container(&iter, &dict);
  return reply;
}

// The registry numbers each application it embeds by setting its Id; nothing else may be set.
DBusMessage* Set(Node node, DBusMessage* call, const char* interface, const char* name) {
  DBusMessageIter iter;
  dbus_message_iter_init(call, &iter);
  dbus_message_iter_next(&iter);
  dbus_message_iter_next(&iter);
  const InterfaceInfo* application = FindInterface(interface);
  if (node != Node::Root || application == nullptr || application->id != Interface::Application ||
      std::strcmp(name, "Id") != 0 ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
    return dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "Read-only property");
  }
  DBusMessageIter variant;
  dbus_message_iter_recurse(&iter, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_INT32) return ReplyInvalidArgs(call);
  dbus_int32_t id = 0;
  dbus_message_iter_get_basic(&variant, &id);
  Self().appId = id;
  return dbus_message_new_method_return(call);
}

DBusMessage* ReplyRefs(DBusMessage* call, const std::vector<Node>& nodes) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter array;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &array);
  for (const Node child : nodes) AppendRef(array, child);
  dbus_message_iter_close_container(&iter, &array);
  return reply;
}

DBusMessage* ReplyRef(DBusMessage* call, const Node* node) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  dbus_message_iter_init_append(reply, &iter);
  if (node == nullptr) {
    AppendNullRef(iter);
  } else {
    AppendRef(iter, *node);
  }
  return reply;
}

DBusMessage* ReplyRelations(DBusMessage* call, Node node) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter relations;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ua(so))", &relations);
  for (const auto& [type, targets] : RelationsOf(node, Self().view)) {
    DBusMessageIter relation;
    DBusMessageIter refs;
    dbus_message_iter_open_container(&relations, DBUS_TYPE_STRUCT, nullptr, &relation);
    const dbus_uint32_t kind = type;
    dbus_message_iter_append_basic(&relation, DBUS_TYPE_UINT32, &kind);
    dbus_message_iter_open_container(&relation, DBUS_TYPE_ARRAY, "(so)", &refs);
    for (const Node target : targets) AppendRef(refs, target);
    dbus_message_iter_close_container(&relation, &refs);
    dbus_message_iter_close_container(&relations, &relation);
  }
  dbus_message_iter_close_container(&iter, &relations);
  return reply;
}

DBusMessage* ReplyState(DBusMessage* call, Node node) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  const std::uint64_t states = StatesOf(node, Self().view);
  const std::array<dbus_uint32_t, 2> words{static_cast<dbus_uint32_t>(states),
                                           static_cast<dbus_uint32_t>(states >> 32)};
  const dbus_uint32_t* data = words.data();
  dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_UINT32, &data, static_cast<int>(words.size()),
                           DBUS_TYPE_INVALID);
  return reply;
}

DBusMessage* ReplyAttributes(DBusMessage* call) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter dict;
  DBusMessageIter entry;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &dict);
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  AppendString(entry, "toolkit");
  AppendString(entry, Self().host->toolkit);
  dbus_message_iter_close_container(&dict, &entry);
  dbus_message_iter_close_container(&iter, &dict);
  return reply;
}

DBusMessage* ReplyInterfaces(DBusMessage* call, Node node) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter array;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
  for (const Interface interface : InterfacesOf(node)) {
    const char* name = Interfaces()[static_cast<std::size_t>(interface)].name;
    dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &name);
  }
  dbus_message_iter_close_container(&iter, &array);
  return reply;
}

}  // namespace

bool AppendAccessibleProperty(Node node, const std::string& name, DBusMessageIter& iter) {
  const View& view = Self().view;
  if (name == "Name") {
    AppendVariant(iter, ToUtf8(NameOf(node, view)));
  } else if (name == "Description") {
    // An alert's description is its message, which a screen reader reads with the title.
    AppendVariant(iter, node == Node::Alert ? ToUtf8(view.texts[kTamFailText]) : std::string());
  } else if (name == "Parent") {
    DBusMessageIter variant;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
    if (node == Node::Root) {
      AppendDesktopRef(variant);
    } else {
      AppendRef(variant, ParentOf(node));
    }
    dbus_message_iter_close_container(&iter, &variant);
  } else if (name == "ChildCount") {
    AppendVariant(iter, static_cast<std::int32_t>(ChildrenOf(node, view).size()));
  } else if (name == "Locale") {
    AppendVariant(iter, Locale());
  } else if (name == "AccessibleId") {
    AppendVariant(iter, std::string(IdOf(node)));
  } else {
    return false;
  }
  return true;
}

bool AppendApplicationProperty(const std::string& name, DBusMessageIter& iter) {
  const Plugin& self = Self();
  if (name == "ToolkitName") {
    AppendVariant(iter, std::string(self.host->toolkit));
  } else if (name == "Version") {
    AppendVariant(iter, std::string(self.host->toolkitVersion));
  } else if (name == "AtspiVersion") {
    AppendVariant(iter, std::string("2.1"));
  } else if (name == "Id") {
    AppendVariant(iter, self.appId);
  } else {
    return false;
  }
  return true;
}

DBusMessage* HandleAccessible(Node node, DBusMessage* call) {
  const char* member = dbus_message_get_member(call);
  if (std::strcmp(member, "GetChildAtIndex") == 0) {
    dbus_int32_t index = 0;
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    const std::vector<Node> children = ChildrenOf(node, Self().view);
    const bool inRange = index >= 0 && static_cast<std::size_t>(index) < children.size();
    return ReplyRef(call, inRange ? &children[static_cast<std::size_t>(index)] : nullptr);
  }
  if (std::strcmp(member, "GetChildren") == 0) return ReplyRefs(call, ChildrenOf(node, Self().view));
  if (std::strcmp(member, "GetIndexInParent") == 0) {
    if (node == Node::Root) return ReplyInt(call, -1);
    const std::vector<Node> siblings = ChildrenOf(ParentOf(node), Self().view);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == node) return ReplyInt(call, static_cast<std::int32_t>(i));
    }
    return ReplyInt(call, -1);
  }
  if (std::strcmp(member, "GetRelationSet") == 0) return ReplyRelations(call, node);
  if (std::strcmp(member, "GetRole") == 0) return ReplyUint(call, RoleOf(node, Self().view));
  if (std::strcmp(member, "GetRoleName") == 0 || std::strcmp(member, "GetLocalizedRoleName") == 0) {
    return ReplyString(call, RoleNameOf(node, Self().view));
  }
  if (std::strcmp(member, "GetState") == 0) return ReplyState(call, node);
  if (std::strcmp(member, "GetAttributes") == 0) return ReplyAttributes(call);
  if (std::strcmp(member, "GetApplication") == 0) {
    const Node root = Node::Root;
    return ReplyRef(call, &root);
  }
  if (std::strcmp(member, "GetInterfaces") == 0) return ReplyInterfaces(call, node);
  return nullptr;
}

DBusMessage* HandleApplication(Node node, DBusMessage* call) {
  if (node != Node::Root) return nullptr;
  const char* member = dbus_message_get_member(call);
  if (std::strcmp(member, "GetLocale") == 0) return ReplyString(call, Locale());
  // A client may talk to an application directly, on a bus of its own; Tamblo offers none.
  if (std::strcmp(member, "GetApplicationBusAddress") == 0) return ReplyString(call, std::string());
  return nullptr;
}

DBusMessage* HandleProperties(Node node, DBusMessage* call) {
  const char* member = dbus_message_get_member(call);
  const char* interface = nullptr;
  const char* name = nullptr;
  if (std::strcmp(member, "GetAll") == 0) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    return GetAll(node, call, interface);
  }
  DBusMessageIter iter;
  if (dbus_message_iter_init(call, &iter) == FALSE || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
    return ReplyInvalidArgs(call);
  }
  dbus_message_iter_get_basic(&iter, &interface);
  if (dbus_message_iter_next(&iter) == FALSE || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
    return ReplyInvalidArgs(call);
  }
  dbus_message_iter_get_basic(&iter, &name);
  if (std::strcmp(member, "Set") == 0) return Set(node, call, interface, name);
  if (std::strcmp(member, "Get") != 0) return nullptr;
  const InterfaceInfo* info = FindInterface(interface);
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter out;
  dbus_message_iter_init_append(reply, &out);
  if (info == nullptr || !AppendProperty(node, *info, name, out)) {
    dbus_message_unref(reply);
    return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "Unknown property");
  }
  return reply;
}

}  // namespace tamblo::a11y
