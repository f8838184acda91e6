// Thai word boundaries from libthai, opened only when a paragraph holds Thai, so other text loads nothing more.
#include <dlfcn.h>

#include <cwchar>
#include <string>

#include "platform/linux/text/breaks.h"

namespace tamblo::text {

namespace {

// libthai's own declarations; Debian ships the library without its headers unless libthai-dev is installed.
struct ThBrk;
using BrkNew = ThBrk* (*)(const char* dictionaryPath);
using BrkFindBreaks = int (*)(ThBrk* brk, const wchar_t* text, int* positions, std::size_t size);

// The breaker, made once; null when libthai or its dictionary is missing.
struct Thai {
  ThBrk* brk = nullptr;
  BrkFindBreaks findBreaks = nullptr;

  Thai() {
    void* lib = dlopen("libthai.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return;
    const auto make = reinterpret_cast<BrkNew>(dlsym(lib, "th_brk_new"));
    findBreaks = reinterpret_cast<BrkFindBreaks>(dlsym(lib, "th_brk_wc_find_breaks"));
    if (make != nullptr && findBreaks != nullptr) brk = make(nullptr);
  }
};

}  // namespace

std::vector<std::size_t> ThaiWordStarts(std::u32string_view text) {
  static Thai thai;
  if (thai.brk == nullptr || text.empty()) return {};
  static_assert(sizeof(wchar_t) == sizeof(char32_t), "libthai's wide characters are UCS-4 here");
  const std::wstring wide(text.begin(), text.end());
  std::vector<int> positions(text.size());
  const int count = thai.findBreaks(thai.brk, wide.c_str(), positions.data(), positions.size());
  std::vector<std::size_t> starts;
  starts.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) starts.push_back(static_cast<std::size_t>(positions[static_cast<std::size_t>(i)]));
  return starts;
}

}  // namespace tamblo::text
