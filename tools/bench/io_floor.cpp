// The I/O floor of a refresh: walks the scenery in the refresh's order and reads, for every BGL
// file, what the decoder must read. A refresh cannot be faster than this.
//
// Usage: io_floor [--parallel N] <scenery folder>
// Alone, it reads each file as the walk finds it, one read at a time. With --parallel, N readers
// take the files in walk order as the walk hands them over, so up to N reads are in flight: the
// floor of a refresh that reads ahead.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "env/scenery_walk.h"
#include "platform/posix/posix_platform.h"
#include "tools/bench/floor_reads.h"

namespace hangarscan {
namespace {

constexpr int kMaxReaders = 64;

using FileAction = std::function<void(std::string_view path)>;

// The floor reports nothing: a folder it cannot list is one it reads nothing of.
class FloorSink final : public ListingSink {
 public:
  explicit FloorSink(const FileAction& onBglFile) : onBglFile_(onBglFile) {}
  void OnFolder(int) override {}
  void OnBglFile(std::string_view path, const FileKey*) override { onBglFile_(path); }
  void OnUnlistable(const std::string&) override {}

 private:
  const FileAction& onBglFile_;
};

// Walks as the refresh walks.
void Walk(const std::string& folder, const FileAction& onBglFile) {
  PosixPlatform platform(stdin, stderr);
  FloorSink sink(onBglFile);
  const WalkFolder walked{folder, {}};
  ListFolders(platform, std::span(&walked, 1), sink);
}

FloorTotals ReadInTurn(const std::string& folder) {
  FloorReader reader;
  Walk(folder, [&reader](std::string_view path) { reader.ReadBglFile(path); });
  return reader.Totals();
}

// The walk's files in walk order, taken by the readers as they come.
struct FileQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> paths;
  std::size_t next = 0;
  bool walked = false;
};
FileQueue gQueue;

void Enqueue(std::string_view path) {
  {
    const std::lock_guard lock(gQueue.mutex);
    gQueue.paths.emplace_back(path);
  }
  gQueue.changed.notify_one();
}

// The next file to read; false once the walk is over and every file taken.
bool TakeFile(std::string& path) {
  std::unique_lock lock(gQueue.mutex);
  gQueue.changed.wait(lock, [] { return gQueue.next < gQueue.paths.size() || gQueue.walked; });
  if (gQueue.next == gQueue.paths.size()) return false;
  path = gQueue.paths[gQueue.next++];
  return true;
}

FloorTotals ReadInParallel(const std::string& folder, int readers) {
  std::vector<FloorReader> pool(static_cast<std::size_t>(readers));
  std::vector<std::thread> threads;
  for (FloorReader& reader : pool) {
    threads.emplace_back([&reader] {
      std::string path;
      while (TakeFile(path))
        reader.ReadBglFile(path);
    });
  }
  Walk(folder, Enqueue);
  {
    const std::lock_guard lock(gQueue.mutex);
    gQueue.walked = true;
  }
  gQueue.changed.notify_all();
  FloorTotals totals;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    threads[i].join();
    totals += pool[i].Totals();
  }
  return totals;
}

// The reader count of --parallel; 0 when the text is not one.
int ReaderCount(const char* text) {
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count >= 1 && count <= kMaxReaders ? static_cast<int>(count)
                                                                           : 0;
}

}  // namespace
}  // namespace hangarscan

int main(int argc, char** argv) {
  using namespace hangarscan;
  const bool parallel = argc == 4 && std::string_view(argv[1]) == "--parallel";
  const int readers = parallel ? ReaderCount(argv[2]) : 1;
  if ((argc != 2 && !parallel) || readers == 0) {
    std::fprintf(stderr, "usage: io_floor [--parallel N] <scenery folder> (N from 1 to %i)\n",
                 kMaxReaders);
    return 2;
  }
  const std::string folder = argv[argc - 1];
  const FloorTotals totals = parallel ? ReadInParallel(folder, readers) : ReadInTurn(folder);
  std::printf("files %llu bytes %llu checksum %u\n", static_cast<unsigned long long>(totals.files),
              static_cast<unsigned long long>(totals.bytes), totals.checksum);
  return 0;
}
