#include "env/config_path.h"

#include <vector>

namespace hangarscan {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the root that begins the path: "C:\" 3, "C:" 2, "\\" 2, "\" 1, none 0.
std::size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':')
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return 2;
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::string WithSeparator(std::string_view path, char separator) {
  std::string native(path);
  for (char& c : native) {
    if (IsSeparator(c)) c = separator;
  }
  return native;
}

std::string_view WithoutEndSeparators(std::string_view path) {
  const std::size_t root = RootLength(path);
  while (path.size() > root && IsSeparator(path.back()))
    path.remove_suffix(1);
  return path;
}

}  // namespace

bool IsAbsoluteConfiguredPath(std::string_view path) {
  return RootLength(path) > 0;
}

std::string NativeConfiguredPath(std::string_view path, char separator) {
  return WithSeparator(WithoutEndSeparators(path), separator);
}

std::string ResolveConfiguredPath(std::string_view base, std::string_view path, char separator) {
  if (IsAbsoluteConfiguredPath(path)) return NativeConfiguredPath(path, separator);
  std::string resolved(WithoutEndSeparators(base));
  if (path.empty()) return resolved;
  if (!resolved.empty() && !IsSeparator(resolved.back())) resolved += separator;
  return resolved + NativeConfiguredPath(path, separator);
}

std::string NormalizeConfiguredPath(std::string_view path, char separator) {
  const std::size_t root = RootLength(path);
  std::vector<std::string_view> parts;
  for (std::size_t start = root; start < path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end]))
      ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (root == 0) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normalized = WithSeparator(path.substr(0, root), separator);
  // A relative path whose first part looks like a drive ("C:x" after "./") must stay relative.
  if (root == 0 && !parts.empty() && RootLength(parts.front()) > 0) {
    normalized += '.';
    normalized += separator;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normalized += separator;
    normalized += parts[i];
  }
  return normalized.empty() ? "." : normalized;
}

bool IsSameOrInside(std::string_view folder, std::string_view root, char separator) {
  if (root.empty() || !folder.starts_with(root)) return false;
  return folder.size() == root.size() || root.back() == separator ||
         folder[root.size()] == separator;
}

}  // namespace hangarscan
