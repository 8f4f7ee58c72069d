// Two refreshes of one installation at once, as when a user starts the program twice. The test
// program starts two copies of itself; each runs one whole refresh into the same Bin folder, over
// a scenery of its own (as if scenery had been installed between the two walks), and both are let
// go at the same moment. Every database in place afterwards is one run's complete output, and each
// run reports what it did: the completed refresh, or the open failure of a run that found the
// temporary file held by the other.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/airport_tables.h"
#include "base/text.h"
#include "bglwriter/bgl_writer.h"
#include "refresh/refresh.h"
#include "tests/support/test_env.h"
#include "tools/sample_scenery.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace hangarscan {
namespace {

namespace fs = std::filesystem;
using Kind = PlatformEvent::Kind;

// Set for a copy started by the test: what its run is given, '|' between the parts.
constexpr const char* kRunVariable = "HANGARSCAN_CONCURRENT_RUN";
constexpr int kRounds = 12;
constexpr auto kPatience = std::chrono::seconds(60);

std::string ReadText(const std::string& path) {
  const auto bytes = fixture::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  fixture::WriteFile(path, {text.begin(), text.end()});
}

// Waits for the file to appear; false when it did not within the test's patience.
bool AwaitFile(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What one run's report consists of: its boxes, its log lines about the database and its final
// status text.
std::string Transcript(const std::vector<PlatformEvent>& events) {
  std::string transcript;
  for (const PlatformEvent& event : events) {
    if (event.kind == Kind::Box) {
      transcript += "box " + event.text + "\n";
    } else if (event.kind == Kind::Log && event.text.find("IcaoDbWgdV4.db") != std::string::npos) {
      transcript += "log " + event.text;
    } else if (event.kind == Kind::Status && event.text.starts_with("Completed")) {
      transcript += "status " + event.text + "\n";
    }
  }
  return transcript;
}

// One copy's run: the refresh, once the test lets it go; its transcript goes into a file. Skipped
// when the test program runs as itself.
class ConcurrentRefreshRun : public fixture::CoreTest {};

TEST_F(ConcurrentRefreshRun, OneRefresh) {
  const char* job = std::getenv(kRunVariable);
  if (job == nullptr) GTEST_SKIP() << "a run of ConcurrentRefreshTest";
  std::istringstream given(job);
  std::string installRoot, sceneryRoot, go, transcript;
  std::getline(given, installRoot, '|');
  std::getline(given, sceneryRoot, '|');
  std::getline(given, go, '|');
  std::getline(given, transcript, '|');
  installation.installRoot = installRoot + kPathSeparator;
  installation.sceneryRoot = sceneryRoot;
  installation.databasePath = installation.installRoot + "Bin" + kPathSeparator + "IcaoDbWgdV4.db";
  WriteText(transcript + ".ready", "");
  ASSERT_TRUE(AwaitFile(go));

  RunRefresh();

  WriteText(transcript, Transcript(platform->events));
}

std::string ThisProgram() {
#ifdef _WIN32
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
#else
  return fs::read_symlink("/proc/self/exe").string();
#endif
}

// A copy of this test program running ConcurrentRefreshRun with the job given; its output goes
// to a file.
class RunningCopy {
 public:
  RunningCopy(const std::string& job, const std::string& output);
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  // Its exit code once it ended; -1 when it could not be started or did not end normally.
  int Wait();

 private:
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t pid_ = -1;
#endif
};

#ifdef _WIN32

RunningCopy::RunningCopy(const std::string& job, const std::string& output) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  std::string command = "\"" + ThisProgram() + "\" --gtest_filter=ConcurrentRefreshRun.*";
  SetEnvironmentVariableA(kRunVariable, job.c_str());
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process_) == 0) {
    process_ = {};
  }
  SetEnvironmentVariableA(kRunVariable, nullptr);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

RunningCopy::~RunningCopy() {
  Wait();
}

int RunningCopy::Wait() {
  if (process_.hProcess == nullptr) return -1;
  WaitForSingleObject(process_.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(process_.hProcess, &code) != 0;
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
  process_ = {};
  return known ? static_cast<int>(code) : -1;
}

#else

RunningCopy::RunningCopy(const std::string& job, const std::string& output) {
  const std::string program = ThisProgram();
  std::string filter = "--gtest_filter=ConcurrentRefreshRun.*";
  char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  setenv(kRunVariable, job.c_str(), 1);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
  unsetenv(kRunVariable);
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

#endif

sample::SampleOptions Scenery(std::uint64_t seed) {
  sample::SampleOptions options;
  options.seed = seed;
  options.airports = 10600;  // enough for the 10,000 lines a database is written for
  options.otherBglFiles = 4;
  options.otherBglBytes = 4096;
  options.otherFiles = 4;
  return options;
}

// The database a run over the scenery writes.
std::string DatabaseOf(const sample::SampleScenery& scenery) {
  std::string text =
      "// WARNING !!!! DO NOT EDIT THIS FILE MANUALLY  !!! RUN THE UTILITY LOCATED IN "
      "'WingsteadP3D/Utilities/Hangarscanv4.exe'\n//" +
      std::string(144, '-') + "\nNBRLINE=" + std::to_string(scenery.recordLines.size()) +
      ";MAXLINELENGHT=" + std::to_string(scenery.maxLineLength) + ";\n";
  for (const std::string& line : scenery.recordLines)
    text += line;
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

TEST(ConcurrentRefreshTest, EveryDatabaseIsOneRunsWholeOutputAndEveryReportIsTrue) {
  fixture::TempDir dir;
  const sample::SampleScenery sceneries[] = {
      sample::MakeSampleInstallation(dir.Join("first"), Scenery(1)),
      sample::MakeSampleInstallation(dir.Join("second"), Scenery(2))};
  // Both runs write into the first installation's Bin folder.
  const std::string bin = sceneries[0].addonRoot + kPathSeparator + "Bin" + kPathSeparator;
  const std::string database = bin + "IcaoDbWgdV4.db";
  const std::string opening = "log Opening file for writting: " + database + "\n";
  std::string databases[2];
  std::string completed[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_GE(sceneries[i].recordLines.size(), 10000u);
    databases[i] = DatabaseOf(sceneries[i]);
    const std::string count = std::to_string(sceneries[i].recordLines.size());
    completed[i] = opening +
                   "log Starting to write in 'IcaoDbWgdV4.db' Number of airport found:  " + count +
                   "\nstatus Completed: " + count + " airports found. Database refreshed ok\n";
  }
  ASSERT_NE(databases[0], databases[1]);
  const std::string openFailure = opening +
                                  "box Error unable to open outfile IcaoDbWgdV4.db\n"
                                  "log Error unable to open file IcaoDbWgdV4.db for writting\n";

  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteText(database, "an older database\r\n");
    // Every other round begins with the temporary file a crashed run left behind.
    if (round % 2 == 1) WriteText(database + ".tmp", "left behind\r\n");
    const std::string go = dir.Join("go" + std::to_string(round));
    std::string transcripts[2];
    {
      std::vector<std::unique_ptr<RunningCopy>> copies;
      for (int i = 0; i < 2; ++i) {
        transcripts[i] = dir.Join("run" + std::to_string(round) + "-" + std::to_string(i));
        copies.push_back(std::make_unique<RunningCopy>(sceneries[0].addonRoot + "|" +
                                                           sceneries[i].sceneryRoot + "|" + go +
                                                           "|" + transcripts[i],
                                                       transcripts[i] + ".out"));
      }
      for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(AwaitFile(transcripts[i] + ".ready")) << ReadText(transcripts[i] + ".out");
      WriteText(go, "");
      for (int i = 0; i < 2; ++i)
        ASSERT_EQ(copies[i]->Wait(), 0) << ReadText(transcripts[i] + ".out");
    }

    // Each run completed or met the other's hold; whatever completed last is in place, whole.
    int lastPossible = -1;
    int completions = 0;
    for (int i = 0; i < 2; ++i) {
      const std::string transcript = ReadText(transcripts[i]);
      ASSERT_TRUE(transcript == completed[i] || transcript == openFailure) << transcript;
      if (transcript == completed[i]) {
        ++completions;
        if (ReadText(database) == databases[i]) lastPossible = i;
      }
    }
    refused += 2 - completions;
    EXPECT_GE(completions, 1);
    EXPECT_NE(lastPossible, -1) << "the database is no completed run's output";
    EXPECT_FALSE(fs::exists(database + ".tmp"));
  }
  // How often the two runs met shows how much of the race a round covers: printed, not asserted.
  std::printf("%d of %d rounds: one run found the other holding the temporary file\n", refused,
              kRounds);
}

}  // namespace
}  // namespace hangarscan
