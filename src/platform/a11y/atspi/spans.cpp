// The ranges of a text a screen reader reads by: characters, words, and the single line.
#include "platform/a11y/atspi/model.h"

namespace tamblo::a11y {

std::int32_t CharCount(const Text& text) { return static_cast<std::int32_t>(text.size()); }

std::int32_t ClampOffset(std::int32_t offset, const Text& text) {
  if (offset < 0) return 0;
  return offset > CharCount(text) ? CharCount(text) : offset;
}

// AtspiTextBoundaryType: CHAR 0, WORD_START 1, WORD_END 2, SENTENCE_* 3 and 4, LINE_* 5 and 6.
Unit BoundaryUnit(std::uint32_t boundary) {
  if (boundary == 0) return Unit::Char;
  return boundary <= 2 ? Unit::Word : Unit::Line;
}

// AtspiTextGranularity: CHAR 0, WORD 1, SENTENCE 2, LINE 3, PARAGRAPH 4.
Unit GranularityUnit(std::uint32_t granularity) {
  if (granularity == 0) return Unit::Char;
  return granularity == 1 ? Unit::Word : Unit::Line;
}

// A word runs to the next word's start, spaces after it included.
Span SpanAt(const Text& text, std::int32_t offset, Unit unit) {
  const std::int32_t length = CharCount(text);
  if (unit == Unit::Line) return {0, length};
  if (offset < 0 || offset >= length) return {ClampOffset(offset, text), ClampOffset(offset, text)};
  if (unit == Unit::Char) return {offset, offset + 1};
  auto at = [&](std::int32_t i) { return text[static_cast<std::size_t>(i)]; };
  std::int32_t start = offset;
  while (start > 0 && !(at(start - 1) == U' ' && at(start) != U' ')) --start;
  std::int32_t end = offset + 1;
  while (end < length && !(at(end - 1) == U' ' && at(end) != U' ')) ++end;
  return {start, end};
}

Span SpanBefore(const Text& text, std::int32_t offset, Unit unit) {
  const Span here = SpanAt(text, offset, unit);
  if (unit == Unit::Line || here.start == 0) return {0, 0};
  return SpanAt(text, here.start - 1, unit);
}

Span SpanAfter(const Text& text, std::int32_t offset, Unit unit) {
  const Span here = SpanAt(text, offset, unit);
  if (unit == Unit::Line || here.end >= CharCount(text)) return {CharCount(text), CharCount(text)};
  return SpanAt(text, here.end, unit);
}

}  // namespace tamblo::a11y
