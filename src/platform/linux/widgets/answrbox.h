// The answer box's editing for Tamblo's own widgets, which draw their own controls: the text, caret, selection and
// mask as plain data; its keys, clicks and scroll are in answrkeys.h. It behaves as FLTK's single-line input, the
// model of its keys, does: at most kAnswrMaxLen characters, one line without control characters, and word moves and
// copying that give nothing of a masked answer away. Positions count characters (code points) from 0.
#pragma once

#include <cstddef>

#include "platform/design/layout.h"
#include "platform/linux/widgets/answrkeys.h"
#include "types/text.h"

namespace tamblo::widgets {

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
  // is no selection or the box is masked). kType, kPaste, kPressOK, kFocus and kNone change nothing here. With
  // `screen`, the shown line's stops, Left and Right (with Ctrl, by words) move on screen, as GTK's entry does;
  // without it they move by characters in the text, which is the same for text that reads left to right.
  Text Apply(KeyEdit edit, const ScreenStops* screen = nullptr);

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

  // The selected text for the primary selection or the clipboard, empty when masked; wipe it once handed on.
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
  [[nodiscard]] std::size_t OnScreen(const ScreenStops& screen, int direction, bool byWord) const;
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

}  // namespace tamblo::widgets
