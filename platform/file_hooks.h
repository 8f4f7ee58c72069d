// The test build of the file layer (HANGARSCAN_TEST_HOOKS): it can make operations on written
// files and reads of read files fail, and shows every text written to a file to whoever watches.
// The product's file layer has none of this.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// How a read fails: nothing arrives, or part of what was asked and then the error (an open or a
// seek fails alike either way).
enum class ReadFault { Error, Short };
// Whose reads the plan counts: the file pipeline reads on threads of its own.
enum class FaultThreads { Any, Arming, Others };

// The reads of files read, counted apart from the operations on written files: every open,
// read, seek and text line of a BinaryInFile. The nth from now on fails (1 = the next one); with
// Sticky, every one from the nth on, as on a disk that went bad. Disarm with Nth = 0.
struct ReadFaultPlan {
  int nth = 0;
  ReadFault fault = ReadFault::Error;
  bool sticky = false;
  FaultThreads threads = FaultThreads::Any;
};
void ArmReadFault(ReadFaultPlan plan);
// Reads the plan counted since the last ArmReadFault, failed or not.
int ReadsSinceArmed();
// The files whose reads the plan failed since it was armed, each once, in the order of their
// first failure.
std::vector<std::string> FaultedReadPaths();
// The bytes the first read the plan failed asked for since it was armed: 0 for an open or a seek.
std::size_t FirstFaultedReadBytes();

// Sees each text a TextOutFile is asked to write, failed or not, with the path it was opened
// with. Returns the watcher it replaces.
using WriteWatcher = std::function<void(std::string_view path, std::string_view text)>;
WriteWatcher WatchWrites(WriteWatcher watcher);

// Every path a BinaryInFile was asked to open, in the order asked, from any thread, since the last
// call; nothing is kept before the first.
std::vector<std::string> TakeOpenedToRead();

// The file layer's side.
namespace file_hooks {
// Counts one operation on a written file; true when the armed plan makes it fail.
bool Faulted(FileOp op);
void Opened(const std::FILE* stream, const std::string& path);
void Written(const std::FILE* stream, std::string_view text);

// Counts the open of a file to read; true when the read plan makes it fail.
bool OpenToReadFaulted(const std::string& path);
void OpenedToRead(const std::FILE* stream, const std::string& path);
// Counts one read, seek or text line of the stream, of up to `count` bytes; true when the read
// plan makes it fail, with `count` cut to the bytes that still arrive (none for an error).
bool ReadFaulted(const std::FILE* stream, std::size_t& count);
}  // namespace file_hooks

}  // namespace hangarscan
