// The answer box's editing, its caret moves and its undo, on the text as code points.
#include "platform/linux/widgets/answrbox.h"

#include <algorithm>
#include <utility>

namespace tamblo::widgets {

namespace {

// FLTK's word characters: letters, digits, a few signs, and anything beyond ASCII.
bool IsWordChar(char32_t ch) {
  if (ch >= 0x80) return true;
  if ((ch >= U'0' && ch <= U'9') || (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')) return true;
  return Text(U"#%-@_~").find(ch) != Text::npos;
}

// The blanks that end a word for a double click, as C's isspace has them.
bool IsBlank(char32_t ch) { return ch == U' ' || (ch >= U'\t' && ch <= U'\r'); }

}  // namespace

AnswrBox::AnswrBox() {
  // Room for the longest answer up front, so editing never moves the text and leaves a copy behind.
  text_.reserve(kMaxLen + 1);
  undoText_.reserve(kMaxLen + 1);
}

AnswrBox::~AnswrBox() {
  Wipe(text_);
  Wipe(undoText_);
}

void AnswrBox::Insert(const Text& text) { Edit(SelStart(), SelEnd(), text, true); }

void AnswrBox::Replace(std::size_t from, std::size_t to, const Text& text) {
  const std::size_t start = std::min(from, text_.size());
  Edit(start, std::clamp(to, start, text_.size()), text, false);
}

void AnswrBox::SetText(const Text& text) {
  Wipe(text_);
  Wipe(undoText_);
  canUndo_ = false;
  caret_ = anchor_ = 0;
  Edit(0, 0, text, false);
  canUndo_ = false;
}

Text AnswrBox::ShownText() const { return masked_ ? Text(text_.size(), layout::kMaskChar) : text_; }

Text AnswrBox::Selected() const {
  if (masked_) return {};
  return text_.substr(SelStart(), SelEnd() - SelStart());
}

void AnswrBox::MoveTo(std::size_t caret, bool extend) { Move(caret, extend); }

void AnswrBox::SelectWord(std::size_t at) {
  at = std::min(at, text_.size());
  std::size_t start = at;
  std::size_t end = at;
  if (masked_) {
    start = 0;
    end = text_.size();
  } else {
    while (start > 0 && !IsBlank(text_[start - 1])) --start;
    while (end < text_.size() && !IsBlank(text_[end])) ++end;
  }
  anchor_ = start;
  caret_ = end;
  typingRun_ = false;
}

Text AnswrBox::Apply(KeyEdit edit, const ScreenStops* screen) {
  const bool selected = HasSelection();
  // A masked box shows one mask character a character, left to right, and no word edges.
  if (masked_) screen = nullptr;
  switch (edit.action) {
    case EditAction::kBackspace:
      Edit(selected ? SelStart() : (caret_ > 0 ? caret_ - 1 : 0), selected ? SelEnd() : caret_, Text{}, false);
      break;
    case EditAction::kDelete:
      Edit(SelStart(), selected ? SelEnd() : std::min(caret_ + 1, text_.size()), Text{}, false);
      break;
    case EditAction::kDeleteWordLeft:
      Edit(selected ? SelStart() : WordStart(caret_), selected ? SelEnd() : caret_, Text{}, false);
      break;
    case EditAction::kDeleteWordRight:
      Edit(SelStart(), selected ? SelEnd() : WordEnd(caret_), Text{}, false);
      break;
    case EditAction::kCutOrDelete:
      if (selected) return Cut();
      Edit(caret_, std::min(caret_ + 1, text_.size()), Text{}, false);
      break;
    case EditAction::kLeft:
      Move(screen != nullptr ? OnScreen(*screen, -1, false) : (caret_ > 0 ? caret_ - 1 : 0), edit.extend);
      break;
    case EditAction::kRight:
      Move(screen != nullptr ? OnScreen(*screen, 1, false) : caret_ + 1, edit.extend);
      break;
    case EditAction::kWordLeft:
      Move(screen != nullptr ? OnScreen(*screen, -1, true) : WordStart(caret_), edit.extend);
      break;
    case EditAction::kWordRight:
      Move(screen != nullptr ? OnScreen(*screen, 1, true) : WordEnd(caret_), edit.extend);
      break;
    case EditAction::kHome:
      Move(0, edit.extend);
      break;
    case EditAction::kEnd:
      Move(text_.size(), edit.extend);
      break;
    case EditAction::kSelectAll:
      // As FLTK does: the caret at the start, the anchor at the end.
      anchor_ = text_.size();
      caret_ = 0;
      typingRun_ = false;
      break;
    case EditAction::kCopy:
      return Selected();
    case EditAction::kCut:
      return Cut();
    case EditAction::kUndo:
      if (!masked_) Undo();
      break;
    case EditAction::kNone:
    case EditAction::kType:
    case EditAction::kPaste:
    case EditAction::kPressOK:
    case EditAction::kFocus:
      break;
  }
  return {};
}

Text AnswrBox::Cut() {
  // While masked nothing leaves the box, and the selection stays as it is.
  if (masked_ || !HasSelection()) return {};
  Text cut = Selected();
  Edit(SelStart(), SelEnd(), Text{}, false);
  return cut;
}

void AnswrBox::Edit(std::size_t from, std::size_t to, const Text& inserted, bool typing) {
  Text kept = SingleLine(inserted);
  const std::size_t room = kMaxLen - std::min(kMaxLen, text_.size() - (to - from));
  if (kept.size() > room) kept.resize(room);
  if (kept.empty() && from == to) {
    Wipe(kept);
    Move(from, false);
    return;
  }
  // Typing on at the caret continues the run that one undo takes back; any other edit starts a new run.
  if (!masked_ && !(typing && typingRun_ && from == to && from == caret_)) {
    Wipe(undoText_);
    undoText_.append(text_);
    undoCaret_ = caret_;
    canUndo_ = true;
  }
  const std::size_t oldSize = text_.size();
  text_.replace(from, to - from, kept);
  // A shorter text leaves its old tail behind in the buffer: zeroed by growing over it, then cut off again.
  const std::size_t newSize = text_.size();
  if (newSize < oldSize) {
    text_.resize(oldSize, U'\0');
    text_.resize(newSize);
  }
  caret_ = anchor_ = from + kept.size();
  typingRun_ = typing;
  Wipe(kept);
}

void AnswrBox::Move(std::size_t caret, bool extend) {
  caret_ = std::min(caret, text_.size());
  if (!extend) anchor_ = caret_;
  typingRun_ = false;
}

void AnswrBox::Undo() {
  if (!canUndo_) return;
  // Swapping keeps both texts in their own buffers, so undoing the undo brings the edit back, as FLTK's does.
  text_.swap(undoText_);
  std::swap(caret_, undoCaret_);
  caret_ = std::min(caret_, text_.size());
  anchor_ = caret_;
  typingRun_ = false;
}

// Word moves on screen follow WordStart and WordEnd's rule with "before" and "after" read as left and right: past
// the graphemes that are no word characters, then past a word. A caret between a grapheme's characters, which no
// stop stands for, moves by characters in the text instead.
std::size_t AnswrBox::OnScreen(const ScreenStops& screen, int direction, bool byWord) const {
  const auto found = std::find(screen.stops.begin(), screen.stops.end(), caret_);
  if (found == screen.stops.end() || screen.cells.size() + 1 != screen.stops.size()) {
    if (byWord) return direction < 0 ? WordStart(caret_) : WordEnd(caret_);
    return direction < 0 ? (caret_ > 0 ? caret_ - 1 : 0) : caret_ + 1;
  }
  auto at = static_cast<std::size_t>(found - screen.stops.begin());
  const std::size_t last = screen.cells.size();
  const auto word = [&](std::size_t cell) {
    return screen.cells[cell] < text_.size() && IsWordChar(text_[screen.cells[cell]]);
  };
  if (direction < 0) {
    if (!byWord) return screen.stops[at > 0 ? at - 1 : 0];
    while (at > 0 && !word(at - 1)) --at;
    while (at > 0 && word(at - 1)) --at;
  } else {
    if (!byWord) return screen.stops[at < last ? at + 1 : last];
    while (at < last && !word(at)) ++at;
    while (at < last && word(at)) ++at;
  }
  return screen.stops[at];
}

// While masked the shown text is all mask characters, one word with no edges inside it, so nothing of the answer's
// own word edges shows.
std::size_t AnswrBox::WordStart(std::size_t at) const {
  if (masked_) return 0;
  while (at > 0 && !IsWordChar(text_[at - 1])) --at;
  while (at > 0 && IsWordChar(text_[at - 1])) --at;
  return at;
}

std::size_t AnswrBox::WordEnd(std::size_t at) const {
  if (masked_) return text_.size();
  while (at < text_.size() && !IsWordChar(text_[at])) ++at;
  while (at < text_.size() && IsWordChar(text_[at])) ++at;
  return at;
}

}  // namespace tamblo::widgets
