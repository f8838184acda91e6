#include "platform/fltk/answr.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/fltk/a11y.h"
#include "platform/fltk/maskedit.h"

namespace tamblo::fltk {

namespace {

constexpr char kMaskByte = '*';

int Utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

// Zeroes the stack below its caller, where Fl_Input_ lays the text out in local buffers of 1 KiB while it
// draws and handles events; the area covers those frames and the drawing calls under them.
[[gnu::noinline]] void ScrubStackBelow() {
  std::array<unsigned char, 16384> area;  // NOLINT(cppcoreguidelines-pro-type-member-init): zeroed below
  explicit_bzero(area.data(), area.size());
}

}  // namespace

MaskedInput::MaskedInput(int x, int y, int w, int h, std::size_t maxLength)
    : Fl_Input(x, y, w, h), maxLength_(maxLength) {
  // Room for the longest answer up front, so editing never moves the text and leaves a copy behind.
  real_.reserve(maxLength + 1);
  // FLTK counts characters too; its own limit keeps its buffer small, ours decides.
  maximum_size(static_cast<int>(maxLength));
  when(FL_WHEN_NEVER);
  // FLTK's buffers grow by reallocating, which would leave copies behind; filled once, they never move.
  ScrubBuffers();
}

void MaskedInput::SetMasked(bool masked) {
  masked_ = masked;
  Show(real_.size());
}

void MaskedInput::SetText(const Text& text) {
  Wipe(real_);
  ScrubBuffers();
  const std::size_t caret = ApplyEdit(real_, Edit{0, 0, text}, maxLength_);
  Show(caret);
}

void MaskedInput::Replace(std::size_t from, std::size_t to, const Text& text) {
  const std::size_t start = std::min(from, real_.size());
  const std::size_t end = std::clamp(to, start, real_.size());
  Edit edit{start, end - start, text};
  const std::size_t caret = ApplyEdit(real_, edit, maxLength_);
  Wipe(edit.inserted);
  Show(caret);
}

int MaskedInput::handle(int event) {
  if (event == FL_PASTE) return Paste();
  if (masked_ && Refused(event)) return 1;
  std::string before(value(), static_cast<std::size_t>(size()));
  const std::size_t selStart = CharIndex(std::min(position(), mark()));
  const std::size_t selEnd = CharIndex(std::max(position(), mark()));
  clear_changed();
  const int handled = Fl_Input::handle(event);
  if (changed() != 0) TakeEdit(before, selStart, selEnd);
  clear_changed();
  laidOut_ = laidOut_ || !before.empty() || size() > 0;
  Wipe(before);
  ScrubLayout();
  // Focus, caret and text may all have moved.
  AccessibilityChanged();
  return handled;
}

// While masked, nothing may copy the shown stars out or put back text that FLTK remembers: no copy, cut,
// undo or redo, and no copy to the primary selection when the mouse selects. Pasting stays.
bool MaskedInput::Refused(int event) {
  if (event == FL_RELEASE) {
    if (Fl::event_button() == FL_MIDDLE_MOUSE) {
      Fl::event_is_click(0);
      Fl::paste(*this, 0);
    }
    return true;
  }
  if (event != FL_KEYBOARD) return false;
  const int key = Fl::event_key();
  const bool ctrl = Fl::event_state(FL_CTRL) != 0;
  if (ctrl && (key == 'c' || key == 'x' || key == 'z' || key == FL_Insert)) return true;
  return key == FL_Delete && Fl::event_state(FL_SHIFT) != 0 && position() != mark();
}

int MaskedInput::Paste() {
  if (Fl::event_text() == nullptr || Fl::event_length() <= 0) return 1;
  Text pasted = FromUtf8(std::string_view(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())));
  const std::size_t selStart = CharIndex(std::min(position(), mark()));
  const std::size_t selEnd = CharIndex(std::max(position(), mark()));
  Edit edit{selStart, selEnd - selStart, std::move(pasted)};
  const std::size_t caret = ApplyEdit(real_, edit, maxLength_);
  Wipe(edit.inserted);
  Show(caret);
  clear_changed();
  return 1;
}

void MaskedInput::TakeEdit(const std::string& before, std::size_t selStart, std::size_t selEnd) {
  Text shownBefore = FromUtf8(before);
  Text shownAfter = FromUtf8(std::string_view(value(), static_cast<std::size_t>(size())));
  Edit edit = FindEdit(shownBefore, selStart, selEnd, shownAfter, CharIndex(position()));
  const std::size_t caret = ApplyEdit(real_, edit, maxLength_);
  Wipe(edit.inserted);
  Wipe(shownBefore);
  Wipe(shownAfter);
  Show(caret);
}

void MaskedInput::Show(std::size_t caret) {
  std::string shown = masked_ ? std::string(real_.size(), kMaskByte) : ToUtf8(real_);
  const auto length = static_cast<int>(shown.size());
  if (length != size() || std::memcmp(shown.data(), value(), shown.size()) != 0) value(shown.data(), length);
  Wipe(shown);
  position(ByteOffset(caret));
  AccessibilityChanged();
}

void MaskedInput::ScrubBuffers() {
  // Overwrites FLTK's text buffer from its start, then cuts it all so its undo copy is overwritten too.
  const std::string blank(4 * maxLength_ + 32, ' ');
  value(blank.data(), static_cast<int>(blank.size()));
  replace(0, size(), nullptr, 0);
  value("", 0);
  clear_changed();
}

std::size_t MaskedInput::CharIndex(int byteOffset) const {
  std::size_t count = 0;
  const char* text = value();
  const int end = std::min(byteOffset, size());
  for (int i = 0; i < end; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

int MaskedInput::ByteOffset(std::size_t caret) const {
  if (masked_) return static_cast<int>(std::min(caret, real_.size()));
  int offset = 0;
  for (std::size_t i = 0; i < caret && i < real_.size(); ++i) offset += Utf8Length(real_[i]);
  return offset;
}

void MaskedInput::draw() {
  // FLTK draws a selection only in the focused or pushed widget; posing as pushed keeps it visible.
  Fl_Widget* const pushed = Fl::pushed();
  Fl::pushed(this);
  laidOut_ = laidOut_ || size() > 0;
  Fl_Input::draw();
  Fl::pushed(pushed);
  ScrubLayout();
}

void MaskedInput::ScrubLayout() {
  // An empty box has put nothing there; measuring would open the font before the window is even mapped.
  if (!laidOut_) return;
  laidOut_ = false;
  // FLTK's Xft code turns each text it measures or draws into code points in one buffer of its own, which
  // the next text overwrites only as far as it reaches: a text longer than any answer overwrites it all.
  const std::string blank(maxLength_ + 1, ' ');
  fl_font(textfont(), textsize());
  fl_width(blank.data(), static_cast<int>(blank.size()));
  ScrubStackBelow();
}

}  // namespace tamblo::fltk
