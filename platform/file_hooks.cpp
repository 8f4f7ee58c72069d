#include "platform/file_hooks.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "platform/mutex.h"

namespace hangarscan {
namespace {

FileFaultPlan gPlan;
int gOpsSinceArmed = 0;
WriteWatcher gWatcher;
std::map<const std::FILE*, std::string> gOpenedPaths;

// Reads happen on the file pipeline's threads too.
Mutex gReadMutex;
ReadFaultPlan gReadPlan GUARDED_BY(gReadMutex);
std::thread::id gArmingThread GUARDED_BY(gReadMutex);
int gReadsSinceArmed GUARDED_BY(gReadMutex) = 0;
std::vector<std::string> gFaultedReadPaths GUARDED_BY(gReadMutex);
std::size_t gFirstFaultedBytes GUARDED_BY(gReadMutex) = 0;
std::map<const std::FILE*, std::string> gReadPaths GUARDED_BY(gReadMutex);
std::vector<std::string> gOpenedToRead GUARDED_BY(gReadMutex);
bool gKeepOpenedToRead GUARDED_BY(gReadMutex) = false;

// Counts one read of `asked` bytes of the stream, or the open of `opening`; true when the plan
// makes it fail, with the way it fails, noted under the file's path.
bool CountRead(const std::FILE* stream, const std::string* opening, std::size_t asked,
               ReadFault& fault) {
  const MutexLock lock(gReadMutex);
  const bool arming = std::this_thread::get_id() == gArmingThread;
  if ((gReadPlan.threads == FaultThreads::Arming && !arming) ||
      (gReadPlan.threads == FaultThreads::Others && arming))
    return false;
  ++gReadsSinceArmed;
  if (gReadPlan.nth == 0) return false;
  const bool faulted =
      gReadPlan.sticky ? gReadsSinceArmed >= gReadPlan.nth : gReadsSinceArmed == gReadPlan.nth;
  if (!faulted) return false;
  const auto known = gReadPaths.find(stream);
  const std::string path = opening != nullptr          ? *opening
                           : known != gReadPaths.end() ? known->second
                                                       : std::string();
  if (gFaultedReadPaths.empty()) gFirstFaultedBytes = asked;
  if (std::find(gFaultedReadPaths.begin(), gFaultedReadPaths.end(), path) ==
      gFaultedReadPaths.end())
    gFaultedReadPaths.push_back(path);
  fault = gReadPlan.fault;
  return true;
}

}  // namespace

std::vector<std::string> TakeOpenedToRead() {
  const MutexLock lock(gReadMutex);
  gKeepOpenedToRead = true;
  return std::exchange(gOpenedToRead, {});
}

void ArmFileFault(FileFaultPlan plan) {
  gPlan = plan;
  gOpsSinceArmed = 0;
}

int FileOpsSinceArmed() {
  return gOpsSinceArmed;
}

void ArmReadFault(ReadFaultPlan plan) {
  const MutexLock lock(gReadMutex);
  gReadPlan = plan;
  gArmingThread = std::this_thread::get_id();
  gReadsSinceArmed = 0;
  gFaultedReadPaths.clear();
  gFirstFaultedBytes = 0;
}

int ReadsSinceArmed() {
  const MutexLock lock(gReadMutex);
  return gReadsSinceArmed;
}

std::vector<std::string> FaultedReadPaths() {
  const MutexLock lock(gReadMutex);
  return gFaultedReadPaths;
}

std::size_t FirstFaultedReadBytes() {
  const MutexLock lock(gReadMutex);
  return gFirstFaultedBytes;
}

WriteWatcher WatchWrites(WriteWatcher watcher) {
  return std::exchange(gWatcher, std::move(watcher));
}

namespace file_hooks {

bool Faulted(FileOp op) {
  if (gPlan.filterByOp && op != gPlan.only) return false;
  ++gOpsSinceArmed;
  if (gPlan.nth == 0) return false;
  return gPlan.sticky ? gOpsSinceArmed >= gPlan.nth : gOpsSinceArmed == gPlan.nth;
}

void Opened(const std::FILE* stream, const std::string& path) {
  if (stream != nullptr) gOpenedPaths[stream] = path;
}

void Written(const std::FILE* stream, std::string_view text) {
  if (gWatcher) gWatcher(gOpenedPaths[stream], text);
}

bool OpenToReadFaulted(const std::string& path) {
  {
    const MutexLock lock(gReadMutex);
    if (gKeepOpenedToRead) gOpenedToRead.push_back(path);
  }
  ReadFault fault{};
  return CountRead(nullptr, &path, 0, fault);
}

void OpenedToRead(const std::FILE* stream, const std::string& path) {
  if (stream == nullptr) return;
  const MutexLock lock(gReadMutex);
  gReadPaths[stream] = path;
}

bool ReadFaulted(const std::FILE* stream, std::size_t& count) {
  ReadFault fault{};
  if (!CountRead(stream, nullptr, count, fault)) return false;
  count = fault == ReadFault::Short ? count / 2 : 0;
  return true;
}

}  // namespace file_hooks
}  // namespace hangarscan
