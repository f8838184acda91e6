// Stands in for the program that a prompt starts: writes the moment it began running (CLOCK_MONOTONIC,
// in ms) and its arguments after the first to the file named by its first argument, then ends.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  if (argc < 2) return 2;
  char buf[4096];
  int n = snprintf(buf, sizeof buf, "%.3f", (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6);
  for (int i = 2; i < argc && n < (int)sizeof buf - 2; ++i)
    n += snprintf(buf + n, sizeof buf - (size_t)n, "%s%s", i == 2 ? " " : " ", argv[i]);
  if (n > (int)sizeof buf - 2) n = (int)sizeof buf - 2;
  buf[n++] = '\n';
  // Written whole, then renamed into place, so a reader never sees half a line.
  char tmp[4096];
  snprintf(tmp, sizeof tmp, "%s.tmp", argv[1]);
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 1;
  if (write(fd, buf, (size_t)n) != n) return 1;
  close(fd);
  return rename(tmp, argv[1]) == 0 ? 0 : 1;
}
