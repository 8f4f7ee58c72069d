// The test build of the file layer (HANGARSCAN_TEST_HOOKS): it can make operations on written
// files fail, and shows every text written to a file to whoever watches. The product's file
// layer has none of this.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace hangarscan {

// The nth operation on written files from now on fails (1 = the next one); with FilterByOp set,
// only operations of kind Only are counted; with Sticky, every counted operation from the nth on
// fails, as on a disk that filled up. Disarm with Nth = 0.
struct FileFaultPlan {
  int nth = 0;
  bool filterByOp = false;
  FileOp only = FileOp::Open;
  bool sticky = false;
};
void ArmFileFault(FileFaultPlan plan);
// Operations on written files since the last ArmFileFault, failed or not.
int FileOpsSinceArmed();

// Sees each text a TextOutFile is asked to write, failed or not, with the path it was opened
// with. Returns the watcher it replaces.
using WriteWatcher = std::function<void(std::string_view path, std::string_view text)>;
WriteWatcher WatchWrites(WriteWatcher watcher);

// The file layer's side.
namespace file_hooks {
// Counts one operation on a written file; true when the armed plan makes it fail.
bool Faulted(FileOp op);
void Opened(const std::FILE* stream, const std::string& path);
void Written(const std::FILE* stream, std::string_view text);
}  // namespace file_hooks

}  // namespace hangarscan
