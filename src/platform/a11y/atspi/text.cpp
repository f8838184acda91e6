// org.a11y.atspi.Text for the labels and the answer box (its spans in spans.cpp), and org.a11y.atspi.EditableText
// for the answer box. The text is what the window shows: a masked answer reads as "*"s, while inserting into it
// still works.
#include <algorithm>
#include <cstring>

#include "platform/a11y/atspi/atspi.h"

namespace tamblo::a11y {

namespace {

std::string Slice(const Text& text, Span span) {
  return ToUtf8(text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start)));
}

DBusMessage* ReplySpan(DBusMessage* call, const Text& text, Span span) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  std::string slice = Slice(text, span);
  const char* value = slice.c_str();
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &value, DBUS_TYPE_INT32, &span.start, DBUS_TYPE_INT32, &span.end,
                           DBUS_TYPE_INVALID);
  Wipe(slice);
  return reply;
}

// Text attributes: Tamblo's texts have none worth naming, so the set is empty, here over the whole text.
DBusMessage* ReplyAttributes(DBusMessage* call, const Text* range) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  if (reply == nullptr) return nullptr;
  DBusMessageIter iter;
  DBusMessageIter dict;
  dbus_message_iter_init_append(reply, &iter);
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &dict);
  dbus_message_iter_close_container(&iter, &dict);
  if (range != nullptr) {
    const std::int32_t start = 0;
    const std::int32_t end = CharCount(*range);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &start);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &end);
  }
  return reply;
}

// Where a control's window starts in the given AtspiCoordType coordinates: the host gives boxes within the window.
TamA11yRect OriginOf(Node node, std::uint32_t coords) { return BoxOf(ParentOf(node), coords); }

// The union of the boxes of characters [start, end) as the host measures them; all zero when none shows.
TamA11yRect RangeBox(Node node, std::int32_t start, std::int32_t end, std::uint32_t coords) {
  const TamA11yHost& host = *Self().host;
  const int control = ControlOf(node);
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool any = false;
  for (std::int32_t at = std::max(start, 0); at < end; ++at) {
    TamA11yRect box{0, 0, 0, 0};
    if (host.characterBox(host.data, control, at, &box) == 0) continue;
    left = any ? std::min(left, box.x) : box.x;
    top = any ? std::min(top, box.y) : box.y;
    right = any ? std::max(right, box.x + box.width) : box.x + box.width;
    bottom = any ? std::max(bottom, box.y + box.height) : box.y + box.height;
    any = true;
  }
  if (!any) return {0, 0, 0, 0};
  const TamA11yRect origin = OriginOf(node, coords);
  return {left + origin.x, top + origin.y, right - left, bottom - top};
}

// GetCharacterExtents (offset, coords) and GetRangeExtents (start, end, coords).
DBusMessage* ReplyExtents(DBusMessage* call, Node node, const Text& text, bool range) {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::uint32_t coords = 0;
  const bool read = range ? dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                                  DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID) != FALSE
                          : dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_UINT32, &coords,
                                                  DBUS_TYPE_INVALID) != FALSE;
  if (!read) return ReplyInvalidArgs(call);
  if (!range) end = start + 1;
  const TamA11yRect box = RangeBox(node, start, std::min(end, CharCount(text)), coords);
  return ReplyInts(call, {box.x, box.y, box.width, box.height});
}

DBusMessage* ReplyOffsetAtPoint(DBusMessage* call, Node node) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t coords = 0;
  if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coords,
                            DBUS_TYPE_INVALID) == FALSE) {
    return ReplyInvalidArgs(call);
  }
  const TamA11yHost& host = *Self().host;
  const TamA11yRect origin = OriginOf(node, coords);
  return ReplyInt(call, host.offsetAtPoint(host.data, ControlOf(node), x - origin.x, y - origin.y));
}

bool Is(const char* member, const char* name) { return std::strcmp(member, name) == 0; }

DBusMessage* ReadTwoInts(DBusMessage* call, std::int32_t& first, std::int32_t& second) {
  if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second, DBUS_TYPE_INVALID) ==
      FALSE) {
    return ReplyInvalidArgs(call);
  }
  return nullptr;
}

DBusMessage* Spans(DBusMessage* call, const char* member, const Text& text) {
  std::int32_t offset = 0;
  std::uint32_t kind = 0;
  if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &offset, DBUS_TYPE_UINT32, &kind, DBUS_TYPE_INVALID) ==
      FALSE) {
    return ReplyInvalidArgs(call);
  }
  if (Is(member, "GetStringAtOffset")) return ReplySpan(call, text, SpanAt(text, offset, GranularityUnit(kind)));
  if (Is(member, "GetTextAtOffset")) return ReplySpan(call, text, SpanAt(text, offset, BoundaryUnit(kind)));
  if (Is(member, "GetTextBeforeOffset")) return ReplySpan(call, text, SpanBefore(text, offset, BoundaryUnit(kind)));
  return ReplySpan(call, text, SpanAfter(text, offset, BoundaryUnit(kind)));
}

}  // namespace

bool AppendTextProperty(Node node, const std::string& name, DBusMessageIter& iter) {
  if (name == "CharacterCount") {
    AppendVariant(iter, CharCount(TextOf(node, Self().view)));
  } else if (name == "CaretOffset") {
    AppendVariant(iter, node == Node::Answr ? Self().view.caret : std::int32_t{0});
  } else {
    return false;
  }
  return true;
}

DBusMessage* HandleText(Node node, DBusMessage* call) {
  const char* member = dbus_message_get_member(call);
  const Text& text = TextOf(node, Self().view);
  std::int32_t first = 0;
  std::int32_t second = 0;
  if (Is(member, "GetText")) {
    if (DBusMessage* error = ReadTwoInts(call, first, second)) return error;
    const std::int32_t start = ClampOffset(first, text);
    const std::int32_t end = second < 0 ? CharCount(text) : ClampOffset(second, text);
    std::string slice = start < end ? Slice(text, {start, end}) : std::string();
    DBusMessage* reply = ReplyString(call, slice);
    Wipe(slice);
    return reply;
  }
  if (Is(member, "GetStringAtOffset") || Is(member, "GetTextAtOffset") || Is(member, "GetTextBeforeOffset") ||
      Is(member, "GetTextAfterOffset")) {
    return Spans(call, member, text);
  }
  if (Is(member, "GetCharacterAtOffset")) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    const bool inside = first >= 0 && first < CharCount(text);
    return ReplyInt(call, inside ? static_cast<std::int32_t>(text[static_cast<std::size_t>(first)]) : 0);
  }
  if (Is(member, "SetCaretOffset")) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    const TamA11yHost& host = *Self().host;
    const bool moved = node == Node::Answr && host.setCaret(host.data, first) != 0;
    Refresh();
    return ReplyBool(call, moved);
  }
  if (Is(member, "GetNSelections")) return ReplyInt(call, 0);
  if (Is(member, "GetSelection")) return ReplyInts(call, {0, 0});
  if (Is(member, "AddSelection") || Is(member, "RemoveSelection") || Is(member, "SetSelection") ||
      Is(member, "ScrollSubstringTo") || Is(member, "ScrollSubstringToPoint")) {
    return ReplyBool(call, false);
  }
  if (Is(member, "GetAttributes") || Is(member, "GetAttributeRun")) return ReplyAttributes(call, &text);
  if (Is(member, "GetDefaultAttributes") || Is(member, "GetDefaultAttributeSet")) {
    return ReplyAttributes(call, nullptr);
  }
  if (Is(member, "GetAttributeValue")) return ReplyString(call, std::string());
  if (Is(member, "GetCharacterExtents")) return ReplyExtents(call, node, text, false);
  if (Is(member, "GetRangeExtents")) return ReplyExtents(call, node, text, true);
  if (Is(member, "GetOffsetAtPoint")) return ReplyOffsetAtPoint(call, node);
  return nullptr;
}

DBusMessage* HandleEditableText(Node node, DBusMessage* call) {
  if (node != Node::Answr) return nullptr;
  const TamA11yHost& host = *Self().host;
  const char* member = dbus_message_get_member(call);
  const char* text = nullptr;
  std::int32_t first = 0;
  std::int32_t second = 0;
  bool done = false;
  if (Is(member, "SetTextContents")) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    done = host.setText(host.data, text) != 0;
  } else if (Is(member, "InsertText")) {
    if (dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_STRING, &text, DBUS_TYPE_INT32, &second,
                              DBUS_TYPE_INVALID) == FALSE) {
      return ReplyInvalidArgs(call);
    }
    // The length counts bytes, as in ATK; a negative one or one past the end means all of it, and a cut inside a
    // character moves back to that character's start.
    std::size_t bytes = std::strlen(text);
    if (second >= 0 && static_cast<std::size_t>(second) < bytes) bytes = static_cast<std::size_t>(second);
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0U) == 0x80U) --bytes;
    done = host.insertText(host.data, first, text, bytes) != 0;
  } else if (Is(member, "DeleteText")) {
    if (DBusMessage* error = ReadTwoInts(call, first, second)) return error;
    done = host.deleteText(host.data, first, second) != 0;
  } else if (Is(member, "CopyText")) {
    // The clipboard is not offered: a masked answer must not leave the box that way.
    return dbus_message_new_method_return(call);
  } else if (!Is(member, "CutText") && !Is(member, "PasteText")) {
    return nullptr;
  }
  Refresh();
  return ReplyBool(call, done);
}

}  // namespace tamblo::a11y
