// The replaced operator new and delete that search each freed block for the watched bytes.
#include "freedscan.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tamblo {

namespace {

// Each block starts with its size, so operator delete knows how much to search.
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool watching = false;
bool found = false;
char pattern[16];
std::size_t patternSize = 0;

void Search(const unsigned char* block, std::size_t size) {
  if (!watching || found || size < patternSize) return;
  for (std::size_t i = 0; i + patternSize <= size; ++i) {
    if (std::memcmp(block + i, pattern, patternSize) == 0) {
      found = true;
      return;
    }
  }
}

}  // namespace

FreedScan::FreedScan(std::string_view watched) {
  patternSize = watched.size() < sizeof pattern ? watched.size() : sizeof pattern;
  std::memcpy(pattern, watched.data(), patternSize);
  found = false;
  watching = true;
}

FreedScan::~FreedScan() { watching = false; }

bool FreedScan::Found() { return found; }

}  // namespace tamblo

// The replacements themselves are where memory is managed by hand.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
void* operator new(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + tamblo::kHeader));
  if (block == nullptr) std::abort();
  std::memcpy(block, &size, sizeof size);
  return block + tamblo::kHeader;
}

void operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - tamblo::kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  tamblo::Search(static_cast<const unsigned char*>(memory), size);
  std::free(block);
}
// NOLINTEND(cppcoreguidelines-no-malloc)

void operator delete(void* memory, std::size_t /*size*/) noexcept { operator delete(memory); }
