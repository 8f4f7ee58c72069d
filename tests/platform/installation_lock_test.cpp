// One program per installation: the lock that two processes meet on an add-on folder, whatever
// path each took to it, and that ends with the process holding it, however it ends. The test
// program starts copies of itself to hold it.
#include "platform/installation_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "env/scenery_discovery.h"
#include "tests/support/running_copy.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

// Set for a copy started by the test: the folder, the file it answers in and the file that
// releases it, '|' between them.
constexpr const char* kHolderVariable = "HANGARSCAN_LOCK_HOLDER";

const char* Said(LockOutcome outcome) {
  switch (outcome) {
    case LockOutcome::Taken:
      return "taken";
    case LockOutcome::HeldElsewhere:
      return "held elsewhere";
    case LockOutcome::Unavailable:
      return "unavailable";
  }
  return "";
}

LockOutcome Take(InstallationLock& lock, const std::string& folder) {
  return lock.Take(folder, FolderKey(folder));
}

// A copy's part: takes the lock of the folder, says what it got, and holds it until released.
TEST(InstallationLockHolder, TakesTheLockAndHoldsIt) {
  const char* job = std::getenv(kHolderVariable);
  if (job == nullptr) GTEST_SKIP() << "a holder of InstallationLockTest";
  std::istringstream given(job);
  std::string folder, answer, release;
  std::getline(given, folder, '|');
  std::getline(given, answer, '|');
  std::getline(given, release, '|');
  InstallationLock lock;
  const LockOutcome outcome = Take(lock, folder);
  // Written whole before it appears under its name.
  fixture::WriteText(answer + ".part", Said(outcome));
  fs::rename(answer + ".part", answer);
  if (outcome == LockOutcome::Taken) {
    ASSERT_TRUE(fixture::AwaitFile(release));
  }
}

class InstallationLockTest : public ::testing::Test {
 protected:
  InstallationLockTest() {
    fs::create_directories(first + kPathSeparator + "Utilities");
    fs::create_directories(second);
  }
  // A test that failed early lets its holders go too.
  ~InstallationLockTest() override {
    for (std::size_t holder = 0; holder < holders_.size(); ++holder)
      fixture::WriteText(dir.Join("holder" + std::to_string(holder) + ".release"), "");
  }

  // Starts a program that takes the folder's lock; what it got once it says.
  std::string StartHolder(const std::string& folder) {
    const std::string name = dir.Join("holder" + std::to_string(holders_.size()));
    holders_.push_back(std::make_unique<fixture::RunningCopy>(
        "InstallationLockHolder.*", kHolderVariable,
        folder + "|" + name + ".answer|" + name + ".release", name + ".out"));
    const std::string answer = fixture::AwaitText(name + ".answer");
    return answer.empty() ? "no answer: " + fixture::ReadText(name + ".out") : answer;
  }
  // Lets the holder end, and waits for it; its exit code.
  int Release(std::size_t holder) {
    fixture::WriteText(dir.Join("holder" + std::to_string(holder) + ".release"), "");
    return holders_[holder]->Wait();
  }
  fixture::RunningCopy& Holder(std::size_t holder) { return *holders_[holder]; }

  fixture::TempDir dir;
  const std::string first = dir.Join("First");
  const std::string second = dir.Join("Second");

 private:
  std::vector<std::unique_ptr<fixture::RunningCopy>> holders_;
};

TEST_F(InstallationLockTest, AProgramOnTheSameInstallationIsRefusedWhateverPathItTook) {
  ASSERT_EQ(StartHolder(first), "taken");
  const char sep = kPathSeparator;
  std::vector<std::string> spellings = {first, first + sep + ".",
                                        first + sep + "Utilities" + sep + ".."};
#ifdef _WIN32
  // Windows compares names without regard to case.
  spellings.push_back(dir.Join("fIRST"));
#else
  fs::create_directory_symlink(first, dir.Join("Link"));
  spellings.push_back(dir.Join("Link"));
#endif
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    InstallationLock lock;
    EXPECT_EQ(Take(lock, spelling), LockOutcome::HeldElsewhere);
    EXPECT_FALSE(lock.Held());
  }
  // Another installation runs beside it.
  InstallationLock other;
  EXPECT_EQ(Take(other, second), LockOutcome::Taken);

  // Once the first program has ended, the installation is free.
  EXPECT_EQ(Release(0), 0);
  InstallationLock next;
  EXPECT_EQ(Take(next, first), LockOutcome::Taken);
}

TEST_F(InstallationLockTest, ALockEndsWithAProgramThatWasKilled) {
  ASSERT_EQ(StartHolder(first), "taken");
  InstallationLock lock;
  ASSERT_EQ(Take(lock, first), LockOutcome::HeldElsewhere);
  Holder(0).Kill();
  EXPECT_EQ(Take(lock, first), LockOutcome::Taken);
}

// The other way round: this program holds the first installation; a program started on it is
// refused, one started on the second takes that.
TEST_F(InstallationLockTest, ASecondProgramIsRefusedOnlyOnTheInstallationHeld) {
  InstallationLock lock;
  ASSERT_EQ(Take(lock, first), LockOutcome::Taken);
  EXPECT_EQ(StartHolder(first), "held elsewhere");
  EXPECT_EQ(StartHolder(second), "taken");
  EXPECT_EQ(Release(1), 0);

  // Given up, the lock is free for the next program.
  lock.Release();
  EXPECT_EQ(StartHolder(first), "taken");
  EXPECT_EQ(Release(2), 0);
}

// A second lock of the same program is refused as well: a program takes its installation once.
TEST_F(InstallationLockTest, ALockIsHeldAgainstEveryOtherLockOfTheFolder) {
  InstallationLock lock;
  ASSERT_EQ(Take(lock, first), LockOutcome::Taken);
  EXPECT_EQ(Take(lock, first), LockOutcome::Taken);
  InstallationLock again;
  EXPECT_EQ(Take(again, first), LockOutcome::HeldElsewhere);
  lock.Release();
  EXPECT_EQ(Take(again, first), LockOutcome::Taken);
}

TEST(InstallationLockNameTest, IsTheProgramsNameAndTheKeysHash) {
  const std::string name = InstallationLock::NameOf("C:\\P3D ADD-ONS\\WINGSTEAD");
  EXPECT_EQ(name.size(), 13u + 16u);
  EXPECT_TRUE(name.starts_with("Hangarscanv4-"));
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 13), std::string::npos);
  EXPECT_EQ(InstallationLock::NameOf("C:\\P3D ADD-ONS\\WINGSTEAD"), name);
  EXPECT_NE(InstallationLock::NameOf("C:\\P3D ADD-ONS\\WINGSTEAD2"), name);
  // FNV-1a of nothing is its offset basis.
  EXPECT_EQ(InstallationLock::NameOf(""), "Hangarscanv4-CBF29CE484222325");
}

}  // namespace
}  // namespace hangarscan
