// The answer box's limit counted in characters rather than UTF-16 units, for typing, pasting and other changes.
#include "platform/win32/limit.h"

#include "platform/win32/oneline.h"
#include "platform/win32/utf16.h"

namespace tamblo::win32 {

namespace {

// The units the character starting at i takes: two for a surrogate pair, else one.
std::size_t CharUnits(std::wstring_view text, std::size_t i) { return IsPairAt(text, i) ? 2 : 1; }

// The units the character ending at i takes.
std::size_t UnitsBefore(std::wstring_view text, std::size_t i) { return i >= 2 && IsPairAt(text, i - 2) ? 2 : 1; }

}  // namespace

std::size_t CountChars(std::wstring_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); i += CharUnits(text, i)) ++chars;
  return chars;
}

std::size_t Room(std::wstring_view text, std::size_t selStart, std::size_t selEnd, std::size_t maxChars) {
  selEnd = selEnd < text.size() ? selEnd : text.size();
  selStart = selStart < selEnd ? selStart : selEnd;
  const std::size_t kept = CountChars(text.substr(0, selStart)) + CountChars(text.substr(selEnd));
  return kept < maxChars ? maxChars - kept : 0;
}

std::size_t FitChars(std::wstring_view insert, std::size_t room) {
  std::size_t i = 0;
  for (; i < insert.size() && room > 0; --room) i += CharUnits(insert, i);
  return i;
}

std::wstring PastedText(std::wstring_view block, std::size_t room) {
  std::wstring line = OneLine(block.substr(0, block.find(L'\0')));
  line.resize(FitChars(line, room));
  return line;
}

Excess FindExcess(std::wstring_view text, std::size_t caret, std::size_t maxChars) {
  caret = caret < text.size() ? caret : text.size();
  if (caret > 0 && IsPairAt(text, caret - 1)) ++caret;
  const std::size_t chars = CountChars(text);
  std::size_t excess = chars > maxChars ? chars - maxChars : 0;
  std::size_t beforeCaret = caret;
  for (; excess > 0 && beforeCaret > 0; --excess) beforeCaret -= UnitsBefore(text, beforeCaret);
  std::size_t tail = text.size();
  for (; excess > 0 && tail > caret; --excess) tail -= UnitsBefore(text, tail);
  return {beforeCaret, caret, tail};
}

std::wstring HeldText(std::wstring_view text, std::size_t caret, std::size_t maxChars) {
  std::wstring held(text);
  const LineFix fix = FixLine(held, caret);
  // From the last cut back, so the offsets of those still to make stay right.
  for (std::size_t k = fix.cuts.size(); k-- > 0;) held.erase(fix.cuts[k].start, fix.cuts[k].end - fix.cuts[k].start);
  const Excess excess = FindExcess(held, fix.caret, maxChars);
  held.erase(excess.tail);
  held.erase(excess.beforeCaret, excess.caret - excess.beforeCaret);
  return held;
}

}  // namespace tamblo::win32
