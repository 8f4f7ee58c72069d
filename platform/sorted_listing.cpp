#include "platform/sorted_listing.h"

#include <algorithm>
#include <memory>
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

#include "platform/file_io.h"
#include "platform/native_file_io.h"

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

// This listing gives names only: the key is asked of the file itself, by its path.
class PathKey final : public ListedKey {
 public:
  explicit PathKey(const std::string& path) : path_(path) {}
  bool Get(FileKey& key) const override { return KeyFile(path_, key); }

 private:
  const std::string& path_;
};

bool VisitSorted(const std::string& folder, const ListingVisitor& visit) {
  std::vector<Entry> entries;
  if (!ReadEntries(folder, entries)) return false;
  std::sort(entries.begin(), entries.end(), ListedBefore);
  std::string path = folder + '\\';
  const std::size_t base = path.size();
  for (const Entry& entry : entries) {
    path.resize(base);
    path.append(entry.name);
    visit(entry.name, entry.isDirectory, PathKey(path));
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
bool ReadEntries(DIR* dir, std::vector<Entry>& entries) {
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    Add(entries, std::string(name), IsDirectory(dir, *entry));
  }
  return errno == 0;
}

// A stat of the entry beside its folder's open descriptor: no walk of the path again.
class StatKey final : public ListedKey {
 public:
  StatKey(int folder, const std::string& name) : folder_(folder), name_(name) {}
  bool Get(FileKey& key) const override {
    struct stat info {};
    return fstatat(folder_, name_.c_str(), &info, 0) == 0 && native_file_io::KeyOfStat(info, key);
  }

 private:
  int folder_;
  const std::string& name_;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The folder stays open while its entries are visited, for their keys.
bool VisitSorted(const std::string& folder, const ListingVisitor& visit) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  std::vector<Entry> entries;
  if (dir == nullptr || !ReadEntries(dir.get(), entries)) return false;
  std::sort(entries.begin(), entries.end(), ListedBefore);
  for (const Entry& entry : entries)
    visit(entry.name, entry.isDirectory, StatKey(dirfd(dir.get()), entry.name));
  return true;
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
  return VisitSorted(folder, visit);
}

}  // namespace hangarscan
