// What a key or a click does in the answer box, and how far its text scrolls to keep the caret in view.
#include "platform/linux/widgets/answrkeys.h"

#include <algorithm>

#include "types/text.h"

namespace tamblo::widgets {

namespace {

bool IsAscii(char32_t ch) { return ch < 0x80; }

// Keysyms of Latin letters come in both cases, as Shift or Caps Lock chose; shortcuts ignore the case.
bool IsLetter(std::uint32_t sym, char letter) {
  return sym == static_cast<std::uint32_t>(letter) || sym == static_cast<std::uint32_t>(letter - 'a' + 'A');
}

EditAction CaretMove(std::uint32_t sym, bool ctrl) {
  switch (sym) {
    case keysym::kLeft:
    case keysym::kKpLeft:
      return ctrl ? EditAction::kWordLeft : EditAction::kLeft;
    case keysym::kRight:
    case keysym::kKpRight:
      return ctrl ? EditAction::kWordRight : EditAction::kRight;
    case keysym::kHome:
    case keysym::kKpHome:
      return EditAction::kHome;
    case keysym::kEnd:
    case keysym::kKpEnd:
      return EditAction::kEnd;
    default:
      return EditAction::kNone;
  }
}

// Keys with Ctrl held and no Alt; Shift changes none of them (Ctrl+Shift+Z undoes the undo, as Ctrl+Z does).
EditAction CtrlKey(std::uint32_t sym) {
  if (IsLetter(sym, 'a')) return EditAction::kSelectAll;
  if (IsLetter(sym, 'c')) return EditAction::kCopy;
  if (IsLetter(sym, 'x')) return EditAction::kCut;
  if (IsLetter(sym, 'v')) return EditAction::kPaste;
  if (IsLetter(sym, 'z')) return EditAction::kUndo;
  if (IsLetter(sym, 'h')) return EditAction::kBackspace;
  switch (sym) {
    case keysym::kBackSpace:
      return EditAction::kDeleteWordLeft;
    case keysym::kDelete:
    case keysym::kKpDelete:
      return EditAction::kDeleteWordRight;
    case keysym::kInsert:
    case keysym::kKpInsert:
      return EditAction::kCopy;
    default:
      return EditAction::kNone;
  }
}

}  // namespace

KeyEdit MapKey(std::uint32_t sym, KeyMods mods, char32_t typed) {
  // Enter reaches the default button and Tab moves the focus whatever else is held.
  if (sym == keysym::kReturn || sym == keysym::kKpEnter) return {EditAction::kPressOK, false};
  if (sym == keysym::kTab || sym == keysym::kIsoLeftTab) return {EditAction::kFocus, false};
  const bool shortcut = mods.ctrl || mods.alt;
  if (typed != 0 && !IsControl(typed) && !(shortcut && IsAscii(typed))) return {EditAction::kType, false};
  // "&OK" underlines O: Alt+O presses it, with or without Shift.
  if (mods.alt && !mods.ctrl) return {IsLetter(sym, 'o') ? EditAction::kPressOK : EditAction::kNone, false};
  if (mods.alt) return {EditAction::kNone, false};
  const EditAction move = CaretMove(sym, mods.ctrl);
  if (move != EditAction::kNone) return {move, mods.shift};
  if (mods.ctrl) return {CtrlKey(sym), false};
  switch (sym) {
    case keysym::kBackSpace:
      return {EditAction::kBackspace, false};
    case keysym::kDelete:
    case keysym::kKpDelete:
      return {mods.shift ? EditAction::kCutOrDelete : EditAction::kDelete, false};
    case keysym::kInsert:
    case keysym::kKpInsert:
      return {mods.shift ? EditAction::kPaste : EditAction::kNone, false};
    default:
      return {EditAction::kNone, false};
  }
}

std::size_t CaretAt(double x, std::span<const double> advances) {
  double left = 0;
  for (std::size_t i = 0; i < advances.size(); ++i) {
    const double right = left + advances[i];
    if (x < right) return right - x < x - left ? i + 1 : i;
    left = right;
  }
  return advances.size();
}

int ScrollFor(int scroll, int caretX, int textWidth, int width, int margin) {
  if (caretX > scroll + width - margin) {
    scroll = std::min(caretX + margin - width, textWidth + 4 - width);
  } else if (caretX < scroll + margin) {
    scroll = caretX - margin;
  }
  return std::max(scroll, 0);
}

}  // namespace tamblo::widgets
