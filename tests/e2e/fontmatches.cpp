// A library the end-to-end tests preload into tamblo to count fontconfig's font matches, one for every font opened
// and every character looked up in the installed fonts: after each match it writes the count so far, in decimal,
// to the file named by TAMBLO_FONT_MATCHES (tamblo ends without running exit handlers, so there is no later moment).
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> gMatches{0};

void WriteCount(long count) {
  const char* path = std::getenv("TAMBLO_FONT_MATCHES");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%ld\n", count);
  if (length > 0 && write(fd, digits, static_cast<size_t>(length)) != length) std::perror("TAMBLO_FONT_MATCHES");
  close(fd);
}

}  // namespace

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
  using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
  static const auto real = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
  WriteCount(++gMatches);
  return real(config, pattern, result);
}
