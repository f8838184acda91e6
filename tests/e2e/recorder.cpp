// The program that the end-to-end tests have Tamblo start: it writes what it received to the file named by
// TAMBLO_RECORD as one JSON object, then sleeps TAMBLO_RECORD_SLEEP seconds (at most 60) when asked to.
//
// Arguments are written as hex of their bytes, so any byte, invalid UTF-8 included, reads back exactly.
// The launch IDs DESKTOP_STARTUP_ID and XDG_ACTIVATION_TOKEN, and LIBDECOR_PLUGIN_DIR, are written when set, as
// startup_id, activation_token and libdecor_plugin_dir, also in hex.
// The descriptor list is taken before the record file is opened, so it shows only what was inherited.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

// The open descriptors, without the one the listing itself uses.
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.push_back(fd);
  }
  closedir(dir);
  return fds;
}

// What a descriptor refers to, as /proc shows it.
std::string Target(int fd) {
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// A line of /proc/self/status such as SigBlk or SigIgn, as its hex text.
std::string StatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      const auto start = line.find_first_not_of(" \t", name.size() + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> fds = OpenDescriptors();
  const char* path = std::getenv("TAMBLO_RECORD");
  if (path == nullptr || *path == '\0') {
    std::fputs("tamblo_recorder: TAMBLO_RECORD is not set\n", stderr);
    return 3;
  }

  std::ostringstream json;
  json << "{\"pid\": " << getpid() << ", \"ppid\": " << getppid() << ", \"sid\": " << getsid(0)
       << ", \"pgid\": " << getpgrp() << ", \"args\": [";
  for (int i = 1; i < argc; ++i) json << (i > 1 ? ", " : "") << '"' << Hex(argv[i]) << '"';
  json << "], \"fds\": [";
  for (std::size_t i = 0; i < fds.size(); ++i) json << (i > 0 ? ", " : "") << fds[i];
  json << "], \"fd_targets\": [";
  for (std::size_t i = 0; i < fds.size(); ++i) json << (i > 0 ? ", " : "") << '"' << Hex(Target(fds[i])) << '"';
  json << "], \"sigblk\": \"" << StatusField("SigBlk") << "\", \"sigign\": \"" << StatusField("SigIgn") << '"';
  static const char* const kNamed[][2] = {{"DESKTOP_STARTUP_ID", "startup_id"},
                                          {"XDG_ACTIVATION_TOKEN", "activation_token"},
                                          {"LIBDECOR_PLUGIN_DIR", "libdecor_plugin_dir"}};
  for (const auto& [variable, field] : kNamed) {
    if (const char* value = std::getenv(variable)) json << ", \"" << field << "\": \"" << Hex(value) << '"';
  }
  json << "}\n";

  // Written aside and renamed, so a test that polls for the file never reads half of it.
  const std::string temp = std::string(path) + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << json.str();
    if (!out.flush()) return 3;
  }
  if (std::rename(temp.c_str(), path) != 0) return 3;

  if (const char* sleep = std::getenv("TAMBLO_RECORD_SLEEP")) {
    auto seconds = static_cast<unsigned>(std::strtoul(sleep, nullptr, 10));
    for (seconds = seconds > 60 ? 60 : seconds; seconds > 0;) seconds = ::sleep(seconds);
  }
  return 0;
}
