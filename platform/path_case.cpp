#include "platform/path_case.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "platform/sorted_listing.h"
#endif

namespace hangarscan {

#ifdef _WIN32

std::string ResolvePathCase(const std::string& path) {
  return path;
}

#else

namespace {

// A dangling link is an entry too, as the listing counts it.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The first entry of the folder in listing order that equals the name with a-z folded: names
// equal when folded are listed by their raw bytes.
std::optional<std::string> FoldedEntry(const std::string& folder, std::string_view name) {
  const std::string folded = FoldUpper(std::string(name));
  std::optional<std::string> first;
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (entry.size() != name.size() || FoldUpper(entry) != folded) continue;
    if (!first || entry < *first) first = std::move(entry);
  }
  return first;
}

}  // namespace

std::string ResolvePathCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path;
  for (std::size_t start = 0; start < resolved.size();) {
    if (resolved[start] == kPathSeparator) {
      ++start;
      continue;
    }
    const std::size_t end = std::min(resolved.find(kPathSeparator, start), resolved.size());
    const std::string_view part = std::string_view(resolved).substr(start, end - start);
    if (part != "." && part != ".." && !Exists(resolved.substr(0, end))) {
      const std::optional<std::string> entry = FoldedEntry(resolved.substr(0, start), part);
      if (!entry) break;  // nothing below a missing part exists either
      resolved.replace(start, entry->size(), *entry);
    }
    start = end;
  }
  return resolved;
}

#endif

}  // namespace hangarscan
