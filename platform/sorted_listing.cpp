#include "platform/sorted_listing.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace hangarscan {
namespace {

struct Entry {
  std::string folded;  // a-z as A-Z: folded once, not in every comparison of the sort
  std::string name;
  bool isDirectory;
};

// Strings compare their bytes as unsigned char, as the listing order wants.
bool ListedBefore(const Entry& a, const Entry& b) {
  if (a.folded != b.folded) return a.folded < b.folded;
  return a.name < b.name;
}

void Add(std::vector<Entry>& entries, std::string name, bool isDirectory) {
  std::string folded = FoldUpper(name);
  entries.push_back({std::move(folded), std::move(name), isDirectory});
}

#ifdef _WIN32
// Windows lists in this order itself; its tests hold its listing against this one.
bool ReadEntries(const std::string& folder, std::vector<Entry>& entries) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return false;
  for (const std::filesystem::directory_entry& entry : it) {
    std::error_code ignored;
    Add(entries, entry.path().filename().string(), entry.is_directory(ignored));
  }
  return true;
}
#else
// The type the listing gives, asked of the system only for links and where the listing does
// not tell.
bool IsDirectory(DIR* folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(dirfd(folder), entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The names as readdir gives them: a path object for each would cost more than the listing. A
// listing that fails part way is no listing: its end is not the folder's.
bool ReadEntries(const std::string& folder, std::vector<Entry>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    Add(entries, std::string(name), IsDirectory(dir, *entry));
  }
  const bool whole = errno == 0;
  closedir(dir);
  return whole;
}
#endif

}  // namespace

std::string FoldUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool ListSortedDirectory(const std::string& folder, const ListingVisitor& visit) {
  std::vector<Entry> entries;
  if (!ReadEntries(folder, entries)) return false;
  std::sort(entries.begin(), entries.end(), ListedBefore);
  for (const Entry& entry : entries)
    visit(entry.name, entry.isDirectory);
  return true;
}

}  // namespace hangarscan
