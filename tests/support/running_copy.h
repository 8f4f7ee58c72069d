// A copy of the running test program, started to run some of its tests as a process of its own:
// for what two processes do at once.
#pragma once

#include <string>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace hangarscan::fixture {

// The path of the running program.
std::string ThisProgram();

// The files a test and its copies speak through. A file that cannot be read reads as empty.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// Waits for the file to appear; false when it did not within a minute.
bool AwaitFile(const std::string& path);
// Waits for the file to hold text, and returns it; empty when it did not within a minute. On
// Windows a file just renamed into place cannot be opened until its writer has let go of it.
std::string AwaitText(const std::string& path);

class RunningCopy {
 public:
  // Runs the tests that `filter` selects, with the environment variable set to `value`; its
  // output (both streams) goes to the file `output`.
  RunningCopy(const std::string& filter, const char* variable, const std::string& value,
              const std::string& output);
  // Waits for it.
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  // Its exit code once it ended; -1 when it could not be started or did not end normally.
  int Wait();
  // Ends it at once, as a crash would: it does nothing more.
  void Kill();

 private:
#ifdef _WIN32
  // The process's handle and its main thread's (windows.h stays out of this header).
  void* process_ = nullptr;
  void* thread_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

}  // namespace hangarscan::fixture
