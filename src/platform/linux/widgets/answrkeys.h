// The answer box's keys and pointer for Tamblo's own widgets, modelled on FLTK's single-line input: what
// a key press does to the box, which caret position a click picks, and how far the text scrolls to keep the caret in
// view. Plain data, so no xkbcommon header is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tamblo::widgets {

// The few xkbcommon keysyms the box reads, with their xkbcommon names, so no xkbcommon header is needed here.
namespace keysym {
inline constexpr std::uint32_t kSpace = 0x0020;         // XKB_KEY_space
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

// The shown line as laid out, left to right on screen, for caret moves that follow the screen in mixed-direction
// text: stops[i] is the caret offset at the i-th caret place from the left (as pango_layout_move_cursor_visually
// visits them), and cells[i] the first character of the grapheme drawn between stops[i] and stops[i + 1].
struct ScreenStops {
  std::vector<std::size_t> stops;
  std::vector<std::size_t> cells;
};

// The action of a key press: `sym` is its keysym and `typed` the first character of its text (0 when it types none).
// Text is typed as FLTK types it: unless Ctrl or Alt is held with an ASCII character.
KeyEdit MapKey(std::uint32_t sym, KeyMods mods, char32_t typed);

// The caret position nearest to `x` pixels from the text's start (a click's x in the box plus the box's scroll),
// given each shown character's advance width; halfway between two positions the left one wins.
std::size_t CaretAt(double x, std::span<const double> advances);

// The horizontal scroll, in pixels, that keeps the caret in view as FLTK's input does: the caret stays at least
// `margin` (FLTK takes half the font's height) inside both edges, but the text's end is not scrolled further left
// than 4 pixels short of the right edge, and the scroll never goes below 0. `scroll` is the one in use, which the front
// end keeps and sets back to 0 when the whole text is replaced; `caretX` and `textWidth` are measured from the
// text's start, `width` is the box's inner width. The text is then drawn `scroll` pixels left of its start.
int ScrollFor(int scroll, int caretX, int textWidth, int width, int margin);

}  // namespace tamblo::widgets
