#include "env/find_no_case.h"

namespace hangarscan {
namespace {

constexpr char FoldLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesAt(std::string_view text, std::size_t start, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (FoldLower(text[start + i]) != FoldLower(pattern[i])) return false;
  }
  return true;
}

// The first position from `from` on whose byte is c in either case; npos when there is none. A
// byte without case is left to the library's search, which does not test every byte alone.
std::size_t FindByte(std::string_view text, char c, std::size_t from) {
  const char lower = FoldLower(c);
  const char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
  if (lower == upper) return text.find(lower, from);
  for (; from < text.size(); ++from) {
    if (text[from] == lower || text[from] == upper) return from;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view pattern) {
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  const std::size_t last = text.size() - pattern.size();
  for (std::size_t start = FindByte(text, pattern[0], 0); start <= last;
       start = FindByte(text, pattern[0], start + 1)) {
    if (MatchesAt(text, start, pattern)) return start;
  }
  return std::string_view::npos;
}

}  // namespace hangarscan
