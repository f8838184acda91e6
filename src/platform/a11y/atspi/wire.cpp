// The plugin's D-Bus wire pieces: objects' paths both ways, references, variants and replies.
#include <string_view>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

// The path AT-SPI gives an object that is not there, and the folder of Tamblo's objects.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr std::string_view kPathBase = "/org/a11y/atspi/accessible/";

void AppendRefTo(DBusMessageIter& iter, const std::string& name, const std::string& path) {
  DBusMessageIter ref;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &ref);
  const char* nameText = name.c_str();
  const char* pathText = path.c_str();
  dbus_message_iter_append_basic(&ref, DBUS_TYPE_STRING, &nameText);
  dbus_message_iter_append_basic(&ref, DBUS_TYPE_OBJECT_PATH, &pathText);
  dbus_message_iter_close_container(&iter, &ref);
}

DBusMessage* ReplyBasic(DBusMessage* call, int type, const void* value) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply != nullptr) dbus_message_append_args(reply, type, value, DBUS_TYPE_INVALID);
  return reply;
}

}  // namespace

std::string PathOf(Node node) { return std::string(kPathBase) + PathNameOf(node); }

bool FromPath(const char* path, Node& node) {
  const std::string_view text(path == nullptr ? "" : path);
  return text.substr(0, kPathBase.size()) == kPathBase && FromPathName(text.substr(kPathBase.size()), node);
}

void AppendRef(DBusMessageIter& iter, Node node) { AppendRefTo(iter, Self().unique, PathOf(node)); }

void AppendNullRef(DBusMessageIter& iter) { AppendRefTo(iter, Self().unique, kNullPath); }

void AppendDesktopRef(DBusMessageIter& iter) {
  const Plugin& self = Self();
  if (self.desktopName.empty()) {
    AppendNullRef(iter);
  } else {
    AppendRefTo(iter, self.desktopName, self.desktopPath);
  }
}

void AppendString(DBusMessageIter& iter, const std::string& text) {
  const char* value = text.c_str();
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

void AppendVariant(DBusMessageIter& iter, const std::string& text) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
  AppendString(variant, text);
  dbus_message_iter_close_container(&iter, &variant);
}

void AppendVariant(DBusMessageIter& iter, std::int32_t value) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, DBUS_TYPE_INT32_AS_STRING, &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
  dbus_message_iter_close_container(&iter, &variant);
}

void AppendVariant(DBusMessageIter& iter, Node node) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
  AppendRef(variant, node);
  dbus_message_iter_close_container(&iter, &variant);
}

DBusMessage* ReplyBool(DBusMessage* call, bool value) {
  const dbus_bool_t flag = value ? TRUE : FALSE;
  return ReplyBasic(call, DBUS_TYPE_BOOLEAN, &flag);
}

DBusMessage* ReplyInt(DBusMessage* call, std::int32_t value) { return ReplyBasic(call, DBUS_TYPE_INT32, &value); }

DBusMessage* ReplyUint(DBusMessage* call, std::uint32_t value) { return ReplyBasic(call, DBUS_TYPE_UINT32, &value); }

DBusMessage* ReplyInts(DBusMessage* call, std::initializer_list<std::int32_t> values, bool asStruct) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter inner;
  dbus_message_iter_init_append(reply, &iter);
  DBusMessageIter* target = &iter;
  if (asStruct) {
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &inner);
    target = &inner;
  }
  for (std::int32_t value : values) dbus_message_iter_append_basic(target, DBUS_TYPE_INT32, &value);
  if (asStruct) dbus_message_iter_close_container(&iter, &inner);
  return reply;
}

DBusMessage* ReplyString(DBusMessage* call, const std::string& text) {
  const char* value = text.c_str();
  return ReplyBasic(call, DBUS_TYPE_STRING, &value);
}

DBusMessage* ReplyInvalidArgs(DBusMessage* call) {
  return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
}

}  // namespace tamblo::a11y
