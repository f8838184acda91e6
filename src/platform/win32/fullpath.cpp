// Normalising a path as GetFullPathNameW does, to tell which file Windows opens for it.
#include "platform/win32/fullpath.h"

#include <utility>
#include <vector>

namespace tamblo::win32 {

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// Only this exact prefix, with backslashes, turns normalisation off.
bool IsVerbatim(std::wstring_view path) { return path.substr(0, 4) == L"\\\\?\\"; }

// "a." ends in a single period; "a.." and "..." do not.
bool EndsInSinglePeriod(std::wstring_view part) {
  return part.size() >= 2 && part.back() == L'.' && part[part.size() - 2] != L'.';
}

// A path in the parts that normalisation leaves.
struct Normal {
  std::wstring root;          // with "\" for every separator; empty for a path relative to the current directory
  bool separateRoot = false;  // a UNC or device root, which the first name follows after a "\"
  std::vector<std::wstring> names;
  bool trailingSeparator = false;
};

// The part that starts at i once the separators there are skipped (runs of them count as one); i moves past it.
std::wstring_view NextPart(std::wstring_view path, std::size_t& i) {
  while (i < path.size() && IsSeparator(path[i])) ++i;
  const std::size_t start = i;
  while (i < path.size() && !IsSeparator(path[i])) ++i;
  return path.substr(start, i - start);
}

// Reads the root into normal and returns where the rest begins; relative is set when ".." may climb above
// the start, into a current directory that is not part of the text.
std::size_t ReadRoot(std::wstring_view path, Normal& normal, bool& relative) {
  relative = false;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    normal.separateRoot = true;
    if (path.size() >= 4 && (path[2] == L'.' || path[2] == L'?') && IsSeparator(path[3])) {
      // A device path: the prefix and the volume after it, which ".." never climbs past.
      std::size_t i = 4;
      normal.root = std::wstring(L"\\\\") + path[2] + L'\\';
      normal.root += NextPart(path, i);
      return i;
    }
    // A UNC path: \\server\share.
    std::size_t i = 2;
    normal.root = L"\\\\";
    normal.root += NextPart(path, i);
    const std::wstring_view share = NextPart(path, i);
    if (!share.empty()) normal.root.append(L"\\").append(share);
    return i;
  }
  if (path.size() >= 2 && path[1] == L':') {
    // A drive, with a root directory when a separator follows and its own current directory otherwise.
    normal.root = path.substr(0, 2);
    if (path.size() >= 3 && IsSeparator(path[2])) {
      normal.root += L'\\';
      return 3;
    }
    relative = true;
    return 2;
  }
  if (!path.empty() && IsSeparator(path[0])) {
    normal.root = L"\\";
    return 1;
  }
  relative = true;
  return 0;
}

Normal Normalise(std::wstring_view path) {
  Normal normal;
  bool relative = false;
  std::size_t i = ReadRoot(path, normal, relative);
  normal.trailingSeparator = i < path.size() && IsSeparator(path.back());
  for (std::wstring_view part = NextPart(path, i); !part.empty(); part = NextPart(path, i)) {
    if (part == L".") continue;
    if (part == L"..") {
      if (!normal.names.empty() && normal.names.back() != L"..") {
        normal.names.pop_back();
      } else if (relative) {
        normal.names.emplace_back(part);
      }
      continue;
    }
    std::wstring name(part);
    // A separator follows the part (NextPart stopped at one).
    if (i < path.size() && EndsInSinglePeriod(name)) name.pop_back();
    normal.names.push_back(std::move(name));
  }
  if (!normal.trailingSeparator && !normal.names.empty() && normal.names.back() != L"..") {
    std::wstring& last = normal.names.back();
    const std::size_t end = last.find_last_not_of(L". ");
    if (end == std::wstring::npos) {
      // Nothing is left of the last part: the path now ends in the separator before it.
      normal.names.pop_back();
      normal.trailingSeparator = true;
    } else {
      last.resize(end + 1);
    }
  }
  return normal;
}

}  // namespace

std::wstring FullPathName(std::wstring_view path) {
  if (IsVerbatim(path)) return std::wstring(path);
  const Normal normal = Normalise(path);
  std::wstring full = normal.root;
  for (std::size_t k = 0; k < normal.names.size(); ++k) {
    if (k > 0 || normal.separateRoot) full += L'\\';
    full += normal.names[k];
  }
  if (normal.trailingSeparator && !normal.names.empty()) full += L'\\';
  return full.empty() ? std::wstring(L".") : full;
}

std::wstring OpenedName(std::wstring_view path) {
  if (IsVerbatim(path)) return std::wstring(path.substr(path.find_last_of(L"\\/") + 1));
  Normal normal = Normalise(path);
  if (normal.trailingSeparator || normal.names.empty() || normal.names.back() == L"..") return {};
  return std::move(normal.names.back());
}

}  // namespace tamblo::win32
