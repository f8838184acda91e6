// The answer box's editing for the Wayland front end, which draws its own controls: the text, caret, selection and
// mask as plain data, the keys that edit it, and where a click puts the caret. It behaves as the X11 box does
// (FLTK's single-line input): at most kAnswrMaxLen characters, one line without control characters, word moves
// and copying that give nothing of a masked answer away. Positions count characters (code points) from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/design/layout.h"
#include "types/text.h"

namespace tamblo::wayland {

// The few xkbcommon keysyms the box reads, with their xkbcommon names, so no xkbcommon header is needed here.
namespace keysym {
inline constexpr std::uint32_t kBackSpace = 0xff08;     // XKB_KEY_BackSpace
inline constexpr std::uint32_t kTab = 0xff09;           // XKB_KEY_Tab
inline constexpr std::uint32_t kReturn = 0xff0d;        // XKB_KEY_Return
inline constexpr std::uint32_t kEscape = 0xff1b;        // XKB_KEY_Escape
inline constexpr std::uint32_t kHome = 0xff50;          // XKB_KEY_Home
inline constexpr std::uint32_t kLeft = 0xff51;          // XKB_KEY_Left
inline constexpr std::uint32_t kRight = 0xff53;         // XKB_KEY_Right
inline constexpr std::uint32_t kEnd = 0xff57;           // XKB_KEY_End
inline constexpr std::uint32_t kInsert = 0xff63;        // XKB_KEY_Insert
inline constexpr std::uint32_t kKpEnter = 0xff8d;       // XKB_KEY_KP_Enter
inline constexpr std::uint32_t kKpHome = 0xff95;        // XKB_KEY_KP_Home
inline constexpr std::uint32_t kKpLeft = 0xff96;        // XKB_KEY_KP_Left
inline constexpr std::uint32_t kKpRight = 0xff98;       // XKB_KEY_KP_Right
inline constexpr std::uint32_t kKpEnd = 0xff9c;         // XKB_KEY_KP_End
inline constexpr std::uint32_t kKpInsert = 0xff9e;      // XKB_KEY_KP_Insert
inline constexpr std::uint32_t kKpDelete = 0xff9f;      // XKB_KEY_KP_Delete
inline constexpr std::uint32_t kIsoLeftTab = 0xfe20;    // XKB_KEY_ISO_Left_Tab (Shift+Tab)
inline constexpr std::uint32_t kDelete = 0xffff;        // XKB_KEY_Delete
}  // namespace keysym

// The modifiers held with a key, as xkbcommon reports them for Shift, Control and Mod1 (Alt).
struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What a key press means while the answer box has the focus.
enum class EditAction {
  kNone,             // nothing happens (Escape, unbound keys and shortcuts)
  kType,             // insert the key's text (xkb_state_key_get_utf8, after compose) with Insert
  kBackspace,        // the selection, or the character before the caret, goes
  kDelete,           // the selection, or the character after the caret, goes
  kDeleteWordLeft,   // the selection, or back to the start of the word before the caret, goes
  kDeleteWordRight,  // the selection, or up to the end of the word after the caret, goes
  kCutOrDelete,      // Shift+Delete: cuts a selection, else deletes the character after the caret
  kLeft,             // caret moves; with KeyEdit::extend the selection's anchor stays
  kRight,
  kWordLeft,
  kWordRight,
  kHome,
  kEnd,
  kSelectAll,
  kCopy,   // AnswrBox::Apply returns the selection for the clipboard (nothing when masked)
  kCut,    // as kCopy, and the selection goes (refused altogether when masked)
  kUndo,   // undoes the last edit, or undoes the undo (refused when masked)
  kPaste,  // the front end reads the clipboard and hands the text to Paste
  kPressOK,
  kFocus,  // the focus moves to the other control (Tab, Shift+Tab)
};

// A key's action and whether Shift extends the selection with a caret move.
struct KeyEdit {
  EditAction action = EditAction::kNone;
  bool extend = false;

  friend bool operator==(const KeyEdit&, const KeyEdit&) = default;
};

// The action of a key press: `sym` is its keysym and `typed` the first character of its text (0 when it types none).
// Text is typed as FLTK types it: unless Ctrl or Alt is held with an ASCII character.
KeyEdit MapKey(std::uint32_t sym, KeyMods mods, char32_t typed);

// The caret position nearest to `x` pixels from the text's left edge, given each shown character's advance width;
// halfway between two positions the left one wins.
std::size_t CaretAt(double x, std::span<const double> advances);

// The answer box's state. Every text the box drops is overwritten first, so no answer lingers in freed memory.
class AnswrBox {
 public:
  static constexpr std::size_t kMaxLen = static_cast<std::size_t>(layout::kAnswrMaxLen);

  AnswrBox();
  ~AnswrBox();
  AnswrBox(const AnswrBox&) = delete;
  AnswrBox& operator=(const AnswrBox&) = delete;
  AnswrBox(AnswrBox&&) = delete;
  AnswrBox& operator=(AnswrBox&&) = delete;

  // Typed or committed text replaces the selection: cut at its first line break, control characters dropped, and
  // only as much as fits in kMaxLen characters; the caret goes behind it.
  void Insert(const Text& text);

  // Clipboard text, by the same rules as Insert (only its first line is taken).
  void Paste(const Text& text) { Insert(text); }

  // Editing and caret actions of MapKey; returns the text for the clipboard for kCopy and kCut (empty when there
  // is no selection or the box is masked). kType, kPaste, kPressOK, kFocus and kNone change nothing here.
  Text Apply(KeyEdit edit);

  // Moves the caret to `caret` (held to the text), keeping the anchor when `extend`, as a click or drag does.
  void MoveTo(std::size_t caret, bool extend);

  // Selects the run of non-blank characters around `at`, as a double click does; the whole text when masked.
  void SelectWord(std::size_t at);

  // Characters from..to give way to `text` under Insert's rules, as a screen reader edits.
  void Replace(std::size_t from, std::size_t to, const Text& text);

  // Replaces the whole text (under Insert's rules), overwriting the old; the caret goes to the end.
  void SetText(const Text& text);
  void Clear() { SetText(Text{}); }

  // Shows one kMaskChar a character (true) or the characters themselves (false).
  void SetMasked(bool masked) { masked_ = masked; }
  [[nodiscard]] bool Masked() const { return masked_; }

  // The answer as typed.
  [[nodiscard]] const Text& RealText() const { return text_; }

  // What the box shows: one kMaskChar a character while masked. Wipe it once drawn.
  [[nodiscard]] Text ShownText() const;

  // The selected text for the primary selection or the clipboard; empty when masked.
  [[nodiscard]] Text Selected() const;

  // Caret, anchor and selection in characters, which are the shown characters too (one mask character each).
  [[nodiscard]] std::size_t Caret() const { return caret_; }
  [[nodiscard]] std::size_t Anchor() const { return anchor_; }
  [[nodiscard]] std::size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  [[nodiscard]] std::size_t SelEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  [[nodiscard]] bool HasSelection() const { return caret_ != anchor_; }

 private:
  void Edit(std::size_t from, std::size_t to, const Text& inserted, bool typing);
  void Move(std::size_t caret, bool extend);
  void Undo();
  Text Cut();
  [[nodiscard]] std::size_t WordStart(std::size_t at) const;
  [[nodiscard]] std::size_t WordEnd(std::size_t at) const;

  Text text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool masked_ = true;
  // The text and caret before the last run of edits, for kUndo; typing on at the caret extends the run.
  Text undoText_;
  std::size_t undoCaret_ = 0;
  bool canUndo_ = false;
  bool typingRun_ = false;
};

}  // namespace tamblo::wayland
