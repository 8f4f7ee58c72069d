#include "platform/file_hooks.h"

#include <map>
#include <utility>

namespace hangarscan {
namespace {

FileFaultPlan gPlan;
int gOpsSinceArmed = 0;
WriteWatcher gWatcher;
std::map<const std::FILE*, std::string> gOpenedPaths;

}  // namespace

void ArmFileFault(FileFaultPlan plan) {
  gPlan = plan;
  gOpsSinceArmed = 0;
}

int FileOpsSinceArmed() {
  return gOpsSinceArmed;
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

}  // namespace file_hooks
}  // namespace hangarscan
