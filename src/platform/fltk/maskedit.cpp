#include "platform/fltk/maskedit.h"

#include <algorithm>

namespace tamblo::fltk {

namespace {

std::size_t CommonPrefix(const Text& a, const Text& b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

std::size_t CommonSuffix(const Text& a, const Text& b, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

}  // namespace

Edit FindEdit(const Text& before, std::size_t selStart, std::size_t selEnd, const Text& after,
              std::size_t caretAfter) {
  const std::size_t n = before.size();
  const std::size_t m = after.size();
  // The removed range ends where the unchanged tail begins: caretAfter in `after`, caretAfter + n - m in `before`.
  if (caretAfter <= m && caretAfter + n >= m) {
    const std::size_t end = caretAfter + n - m;
    if (std::equal(after.begin() + static_cast<std::ptrdiff_t>(caretAfter), after.end(),
                   before.begin() + static_cast<std::ptrdiff_t>(end))) {
      const std::size_t latest = std::min({CommonPrefix(before, after), caretAfter, end});
      // Replacing a selection starts at the selection; otherwise the least text changed explains the edit.
      const std::size_t at = std::min(selStart, selEnd) <= latest ? std::min(selStart, selEnd) : latest;
      return Edit{at, end - at, after.substr(at, caretAfter - at)};
    }
  }
  const std::size_t prefix = CommonPrefix(before, after);
  const std::size_t suffix = CommonSuffix(before, after, std::min(n, m) - prefix);
  return Edit{prefix, n - prefix - suffix, after.substr(prefix, m - prefix - suffix)};
}

std::size_t ApplyEdit(Text& text, const Edit& edit, std::size_t maxLength) {
  const std::size_t at = std::min(edit.at, text.size());
  const std::size_t removed = std::min(edit.removed, text.size() - at);
  Text inserted = SingleLine(edit.inserted);
  const std::size_t kept = text.size() - removed;
  const std::size_t room = kept < maxLength ? maxLength - kept : 0;
  if (inserted.size() > room) inserted.resize(room);
  text.replace(at, removed, inserted);
  const std::size_t caret = at + inserted.size();
  Wipe(inserted);
  return caret;
}

}  // namespace tamblo::fltk
