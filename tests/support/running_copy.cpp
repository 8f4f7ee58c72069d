#include "tests/support/running_copy.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "bglwriter/bgl_writer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
extern char** environ;
#endif

namespace hangarscan::fixture {

std::string ReadText(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, {text.begin(), text.end()});
}

namespace {

// Asks until the answer is yes; false when it was not within a minute, long enough for a copy
// started on a loaded machine, or under Wine.
template <typename Question>
bool Await(const Question& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

bool AwaitFile(const std::string& path) {
  return Await([&path] { return std::filesystem::exists(path); });
}

std::string AwaitText(const std::string& path) {
  std::string text;
  Await([&path, &text] {
    text = ReadText(path);
    return !text.empty();
  });
  return text;
}

#ifdef _WIN32

std::string ThisProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

RunningCopy::RunningCopy(const std::string& filter, const char* variable, const std::string& value,
                         const std::string& output) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  std::string command = "\"" + ThisProgram() + "\" --gtest_filter=" + filter;
  SetEnvironmentVariableA(variable, value.c_str());
  PROCESS_INFORMATION started{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &started) != 0) {
    process_ = started.hProcess;
    thread_ = started.hThread;
  }
  SetEnvironmentVariableA(variable, nullptr);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

RunningCopy::~RunningCopy() {
  Wait();
}

int RunningCopy::Wait() {
  if (process_ == nullptr) return -1;
  WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(process_, &code) != 0;
  CloseHandle(process_);
  CloseHandle(thread_);
  process_ = nullptr;
  thread_ = nullptr;
  return known ? static_cast<int>(code) : -1;
}

void RunningCopy::Kill() {
  if (process_ == nullptr) return;
  TerminateProcess(process_, 99);
  Wait();
}

#else

std::string ThisProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

RunningCopy::RunningCopy(const std::string& filter, const char* variable, const std::string& value,
                         const std::string& output) {
  const std::string program = ThisProgram();
  std::string filterOption = "--gtest_filter=" + filter;
  char* argv[] = {const_cast<char*>(program.c_str()), filterOption.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  setenv(variable, value.c_str(), 1);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
  unsetenv(variable);
  posix_spawn_file_actions_destroy(&actions);
}

RunningCopy::~RunningCopy() {
  Wait();
}

int RunningCopy::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  const bool waited = waitpid(pid_, &status, 0) == pid_;
  pid_ = -1;
  return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunningCopy::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

#endif

}  // namespace hangarscan::fixture
