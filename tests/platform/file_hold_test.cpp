// The exclusive hold on a written file, which keeps two refreshes at once off each other's
// temporary database: what a second writer meets, and what the holder alone can still do.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bglwriter/bgl_writer.h"
#include "platform/file_io.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  const auto bytes = fixture::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

enum class Before {
  Nothing,
  LeftByACrash,      // a file no one holds, as a run that crashed leaves it
  HeldWhileWriting,  // another writer holds it and is writing
  HeldAfterClose,    // another writer closed its stream and has yet to rename the file
  Released,          // another writer held it and ended
};

struct Case {
  const char* what;
  Before before;
  bool opens;
  const char* after;  // the file's bytes once every writer has ended
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class FileHoldTest : public ::testing::TestWithParam<Case> {
 protected:
  fixture::TempDir dir;
  const std::string path = dir.Join("IcaoDbWgdV4.db.tmp");
};

// A second exclusive open either gets the file, truncated, or fails without changing a byte of
// it; the first holder writes on undisturbed.
TEST_P(FileHoldTest, ASecondWriterGetsTheFileOnlyWhenNoOneHoldsIt) {
  const Case& c = GetParam();
  std::optional<TextOutFile> first;
  if (c.before == Before::LeftByACrash) {
    const std::string stale = "a longer text left behind\r\n";
    fixture::WriteFile(path, {stale.begin(), stale.end()});
  } else if (c.before != Before::Nothing) {
    first.emplace();
    ASSERT_TRUE(first->Open(path, WriteMode::Exclusive));
    ASSERT_TRUE(first->Write("held\n"));
    ASSERT_TRUE(first->Flush());
    if (c.before != Before::HeldWhileWriting) {
      ASSERT_TRUE(first->Close());
    }
    if (c.before == Before::Released) first.reset();
  }

  std::optional<TextOutFile> second(std::in_place);
  ASSERT_EQ(second->Open(path, WriteMode::Exclusive), c.opens);
  if (c.opens) {
    ASSERT_TRUE(second->Write("new\n"));
    ASSERT_TRUE(second->Close());
  } else if (first->IsOpen()) {
    ASSERT_TRUE(first->Write("more\n"));
    ASSERT_TRUE(first->Close());
  }
  // On Windows nothing else can read a file while it is held.
  first.reset();
  second.reset();
  EXPECT_EQ(ReadText(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileHoldTest,
    ::testing::Values(Case{"no file", Before::Nothing, true, "new\r\n"},
                      Case{"a file left by a crashed run", Before::LeftByACrash, true, "new\r\n"},
                      Case{"held by a writer", Before::HeldWhileWriting, false, "held\r\nmore\r\n"},
                      Case{"held by a writer that closed its stream", Before::HeldAfterClose, false,
                           "held\r\n"},
                      Case{"released by its writer", Before::Released, true, "new\r\n"}));

class FileHoldOwnerTest : public ::testing::Test {
 protected:
  fixture::TempDir dir;
  const std::string path = dir.Join("IcaoDbWgdV4.db.tmp");
  const std::string target = dir.Join("IcaoDbWgdV4.db");
};

// The holder renames the file it holds into place; the temporary path is free at once for a new
// file, which leaves the renamed one alone.
TEST_F(FileHoldOwnerTest, TheHolderRenamesItsFileWhileHoldingIt) {
  std::optional<TextOutFile> first(std::in_place);
  ASSERT_TRUE(first->Open(path, WriteMode::Exclusive));
  ASSERT_TRUE(first->Write("first\n"));
  ASSERT_TRUE(first->Close());
  ASSERT_TRUE(ReplaceFile(path, target));

  std::optional<TextOutFile> next(std::in_place);
  ASSERT_TRUE(next->Open(path, WriteMode::Exclusive));
  ASSERT_TRUE(next->Write("next\n"));
  ASSERT_TRUE(next->Close());
  first.reset();
  next.reset();
  EXPECT_EQ(ReadText(target), "first\r\n");
  EXPECT_EQ(ReadText(path), "next\r\n");
}

// Starting the disk writes early, even twice or before anything is written, changes no byte of
// what replaces the old file.
TEST_F(FileHoldOwnerTest, AFileWhoseWritesStartedEarlyReplacesTheOldOneWhole) {
  fixture::WriteFile(target, {'o', 'l', 'd'});
  TextOutFile unopened;
  unopened.StartWriteBack();
  {
    TextOutFile file;
    ASSERT_TRUE(file.Open(path, WriteMode::Exclusive));
    file.StartWriteBack();
    ASSERT_TRUE(file.Write("first\n"));
    ASSERT_TRUE(file.Flush());
    file.StartWriteBack();
    ASSERT_TRUE(file.Write("second\n"));
    ASSERT_TRUE(file.Flush());
    file.StartWriteBack();
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(ReplaceFile(path, target));
  }
  // Read once the hold has ended: on Windows it lets no one else open the file meanwhile.
  EXPECT_EQ(ReadText(target), "first\r\nsecond\r\n");
}

TEST_F(FileHoldOwnerTest, TheHolderRemovesItsFileWhileHoldingIt) {
  std::optional<TextOutFile> first(std::in_place);
  ASSERT_TRUE(first->Open(path, WriteMode::Exclusive));
  ASSERT_TRUE(first->Write("first\n"));
  ASSERT_TRUE(first->Close());
  ASSERT_TRUE(RemoveFile(path));
  first.reset();
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace hangarscan
