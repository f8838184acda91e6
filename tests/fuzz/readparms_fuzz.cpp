// Any bytes as a command tail: the reader either ends through the failure path (one failure box, status 2)
// or returns settings that keep every promise a parmset makes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "types/exitstatus.h"
#include "invocation/readparms.h"
#include "platform/fake/fake.h"

namespace {

using tamblo::Text;

bool TrimmedAndFilled(const Text& text) {
  return !text.empty() && text.front() != U' ' && text.back() != U' ';
}

void CheckParms(const Text& tail, const tamblo::parmset& parms) {
  FUZZ_CHECK(TrimmedAndFilled(parms.prompt));
  FUZZ_CHECK(TrimmedAndFilled(parms.exepgm));
  // Both are the content of a bracket group, so they are part of the tail and hold no closing bracket.
  FUZZ_CHECK(tail.find(parms.prompt) != Text::npos);
  FUZZ_CHECK(tail.find(parms.exepgm) != Text::npos);
  FUZZ_CHECK(parms.prompt.find(U']') == Text::npos);
  FUZZ_CHECK(parms.exepgm.find(U']') == Text::npos);
  FUZZ_CHECK(parms.minlen >= 1 && parms.minlen <= 40);
  FUZZ_CHECK(parms.maxwin == U"Y" || parms.maxwin == U"N");
  FUZZ_CHECK(parms.pwchr.size() <= 1);
  if (!parms.pwchr.empty()) {
    FUZZ_CHECK(parms.pwchr[0] != U' ');
    FUZZ_CHECK(tamblo::UpperChar(parms.pwchr[0]) == parms.pwchr[0]);
  }
  // The mask stays on only while every P option read had the value Y, and then pwchr is empty or Y.
  if (!parms.nomask) FUZZ_CHECK(parms.pwchr.empty() || parms.pwchr == U"Y");
  if (!parms.pwchr.empty() && parms.pwchr != U"Y") FUZZ_CHECK(parms.nomask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Text tail = tamblo::FromUtf8(bytes);
  FUZZ_CHECK(tamblo::FromUtf8(tamblo::ToUtf8(tail)) == tail);

  tamblo::fake::Reset();
  const auto& fake = tamblo::fake::Fake();
  try {
    const tamblo::parmset parms = tamblo::ReadParms(tail);
    FUZZ_CHECK(fake.failureBoxes == 0 && !fake.endStatus);
    CheckParms(tail, parms);
  } catch (const tamblo::fake::ProgramEnded& ended) {
    FUZZ_CHECK(ended.status == tamblo::kExitFailed);
    FUZZ_CHECK(fake.failureBoxes == 1 && fake.endStatus == tamblo::kExitFailed);
  }
  return 0;
}
