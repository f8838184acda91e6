// The answer box: a single-line input that keeps the real text itself and lets FLTK hold only what it shows,
// a "*" per character while masked, so the answer never reaches FLTK's buffers, clipboard or undo.
#pragma once

#include <FL/Fl_Input.H>

#include <cstddef>
#include <string>

#include "types/text.h"

namespace tamblo::fltk {

class MaskedInput : public Fl_Input {
 public:
  MaskedInput(int x, int y, int w, int h, std::size_t maxLength);

  int handle(int event) override;

  // Shows a "*" for each character (true) or the characters themselves (false).
  void SetMasked(bool masked);

  // Replaces the text, first overwriting the old one wherever this box kept it.
  void SetText(const Text& text);

  // The text as typed.
  [[nodiscard]] const Text& RealText() const { return real_; }

  // True while each character shows as "*".
  [[nodiscard]] bool Masked() const { return masked_; }

  // The caret's position, in characters.
  [[nodiscard]] std::size_t Caret() const { return CharIndex(position()); }

  // Edits as typing would, for a screen reader: the characters from..to give way to `text`, kept to one line and
  // to the box's limit, and the caret goes behind them.
  void Replace(std::size_t from, std::size_t to, const Text& text);

  // Moves the caret to a character position.
  void MoveCaret(std::size_t caret) { position(ByteOffset(caret)); }

 protected:
  // Draws the selection also while another control has the focus, as the box's design asks.
  void draw() override;

 private:
  bool Refused(int event);
  int Paste();
  void TakeEdit(const std::string& before, std::size_t selStart, std::size_t selEnd);
  void Show(std::size_t caret);
  void ScrubBuffers();
  // Overwrites what FLTK keeps of the text it last laid out, measured or drew.
  void ScrubLayout();
  [[nodiscard]] std::size_t CharIndex(int byteOffset) const;
  [[nodiscard]] int ByteOffset(std::size_t caret) const;

  Text real_;
  std::size_t maxLength_;
  bool masked_ = true;
  // The box has laid out text since the last scrub: only then can FLTK's buffers hold any of it.
  bool laidOut_ = false;
};

}  // namespace tamblo::fltk
