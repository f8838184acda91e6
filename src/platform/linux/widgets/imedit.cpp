// The answer box's side of an input method, free of the protocol's objects.
#include "platform/linux/widgets/imedit.h"

namespace tamblo::widgets {

namespace {

// text-input-unstable-v3's content_purpose and content_hint values.
constexpr std::uint32_t kPurposeNormal = 0;
constexpr std::uint32_t kPurposePassword = 8;
constexpr std::uint32_t kHintNone = 0;
constexpr std::uint32_t kHintHiddenText = 0x40;
constexpr std::uint32_t kHintSensitiveData = 0x80;

// A code point's length in UTF-8 bytes, which turns the method's byte counts into characters of
// the answer.
std::uint32_t Utf8Length(char32_t ch) {
  if (ch < 0x80) return 1;
  if (ch < 0x800) return 2;
  if (ch < 0x10000) return 3;
  return 4;
}

}  // namespace

ContentType ContentTypeFor(bool masked) {
  if (masked) return {kPurposePassword, kHintSensitiveData | kHintHiddenText};
  return {kPurposeNormal, kHintNone};
}

void ApplyImeChange(AnswrBox& box, const ImeChange& change) {
  const Text& text = box.RealText();
  std::size_t from = box.Caret();
  // Steps back over whole characters until the bytes passed reach deleteBefore, stopping at the
  // text's start; a count ending inside a character takes all of it. For example, deleteBefore 3
  // over "aé" with the caret at 2: é adds 2, then a adds 1, so from becomes 0.
  for (std::uint32_t bytes = 0; bytes < change.deleteBefore && from > 0; --from) bytes += Utf8Length(text[from - 1]);
  std::size_t to = box.Caret();
  for (std::uint32_t bytes = 0; bytes < change.deleteAfter && to < text.size(); ++to) bytes += Utf8Length(text[to]);
  // An empty range (both counts 0, or nothing left to cover) leaves the text untouched.
  if (from != to) box.Replace(from, to, Text{});
  if (!change.commit.empty()) box.Insert(change.commit);
}

Text ShownPreedit(const Text& preedit, bool masked) {
  if (!masked) return preedit;
  Text shown(preedit.size(), layout::kMaskChar);
  return shown;
}

}  // namespace tamblo::widgets
