// Takes every regular file below a folder out of the page cache, for the benchmark's cold runs
// where the cache cannot be dropped as a whole. Only clean pages leave: write the tree out (sync)
// first. Folders and file metadata stay cached.
//
// Usage: evict_cache [--check] <folder>
// With --check it evicts nothing and tells how many of the files' pages are in the cache.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Counts {
  std::uint64_t files = 0;
  std::uint64_t failed = 0;
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
};

// An open file descriptor, closed on destruction.
class Descriptor {
 public:
  explicit Descriptor(const char* path) : fd_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Pages of the file in the page cache; false when that cannot be told.
bool CountResident(int fd, std::uint64_t bytes, std::uint64_t pageBytes, Counts& counts) {
  const std::uint64_t pages = (bytes + pageBytes - 1) / pageBytes;
  counts.pages += pages;
  if (bytes == 0) return true;
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  std::vector<unsigned char> states(pages);
  const bool counted = mincore(map, bytes, states.data()) == 0;
  munmap(map, bytes);
  counts.resident += static_cast<std::uint64_t>(
      std::count_if(states.begin(), states.end(), [](unsigned char state) { return state & 1; }));
  return counted;
}

bool Visit(const fs::path& path, bool check, std::uint64_t pageBytes, Counts& counts) {
  const Descriptor file(path.c_str());
  struct stat status {};
  if (file.Fd() < 0 || fstat(file.Fd(), &status) != 0) return false;
  if (check)
    return CountResident(file.Fd(), static_cast<std::uint64_t>(status.st_size), pageBytes, counts);
  return posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_DONTNEED) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: evict_cache [--check] <folder>\n");
    return 2;
  }
  const auto pageBytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  Counts counts;
  std::error_code error;
  for (fs::recursive_directory_iterator it(argv[argc - 1], error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    ++counts.files;
    if (!Visit(it->path(), check, pageBytes, counts)) ++counts.failed;
  }
  if (error) std::fprintf(stderr, "evict_cache: %s: %s\n", argv[argc - 1], error.message().c_str());
  if (counts.failed > 0)
    std::fprintf(stderr, "evict_cache: %llu of %llu files could not be %s\n",
                 static_cast<unsigned long long>(counts.failed),
                 static_cast<unsigned long long>(counts.files), check ? "examined" : "evicted");
  if (check)
    std::printf("files %llu pages %llu cached %llu\n",
                static_cast<unsigned long long>(counts.files),
                static_cast<unsigned long long>(counts.pages),
                static_cast<unsigned long long>(counts.resident));
  return error || counts.failed > 0 ? 1 : 0;
}
