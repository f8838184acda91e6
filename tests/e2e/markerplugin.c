// A library that tells when it is loaded: its constructor creates the file named by TAMBLO_MARKER. The tests put it
// where a loader that takes every library in a folder would find it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void Mark(void) {
  const char* path = getenv("TAMBLO_MARKER");
  if (path == NULL || *path == '\0') return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}
