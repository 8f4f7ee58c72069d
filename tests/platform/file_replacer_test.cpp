// Replacing a file while the replaced one is freed on a thread of its own: the new file lands
// whole, a failed replacement changes nothing, and no replaced file stays held once the replacer
// has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "tests/support/running_copy.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  std::optional<std::string> source;  // none: no file to put in place
  std::optional<std::string> target;  // none: nothing to replace
  bool replaces;
  std::optional<std::string> after;  // the target's text afterwards; none: no target
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class FileReplacerTest : public ::testing::TestWithParam<Case> {
 protected:
  fixture::TempDir dir;
  const std::string source = dir.Join("IcaoDbWgdV4.db.tmp");
  const std::string target = dir.Join("IcaoDbWgdV4.db");
};

TEST_P(FileReplacerTest, PutsTheNewFileInPlaceWholeOrChangesNothing) {
  const Case& c = GetParam();
  if (c.source) fixture::WriteText(source, *c.source);
  if (c.target) fixture::WriteText(target, *c.target);
  {
    FileReplacer replacer;
    EXPECT_EQ(replacer.Replace(source, target), c.replaces);
  }
  EXPECT_EQ(fs::exists(source), c.source.has_value() && !c.replaces);
  ASSERT_EQ(fs::exists(target), c.after.has_value());
  if (c.after) {
    EXPECT_EQ(fixture::ReadText(target), *c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileReplacerTest,
    ::testing::Values(
        Case{"over an old file", "new database", "old database", true, "new database"},
        Case{"where there was none", "new database", std::nullopt, true, "new database"},
        Case{"over a longer old file", "new", std::string(100000, 'o'), true, "new"},
        Case{"without a new file", std::nullopt, "old database", false, "old database"}));

// Each replacement waits for the one before it to let go of its file.
TEST(FileReplacerRunTest, OneReplacerReplacesTheSameFileRunAfterRun) {
  fixture::TempDir dir;
  const std::string source = dir.Join("refresh-report.html.tmp");
  const std::string target = dir.Join("refresh-report.html");
  fixture::WriteText(target, "page 0");
  FileReplacer replacer;
  for (int run = 1; run <= 3; ++run) {
    fixture::WriteText(source, "page " + std::to_string(run));
    ASSERT_TRUE(replacer.Replace(source, target));
    EXPECT_EQ(fixture::ReadText(target), "page " + std::to_string(run));
  }
}

#ifdef __linux__
// The old file, held across the rename, is let go of: none of this process's descriptors names
// a replaced file once the replacer has ended.
TEST(FileReplacerRunTest, NoReplacedFileStaysOpen) {
  fixture::TempDir dir;
  const std::string source = dir.Join("new");
  const std::string target = dir.Join("old");
  fixture::WriteText(target, "old");
  fixture::WriteText(source, "new");
  {
    FileReplacer replacer;
    ASSERT_TRUE(replacer.Replace(source, target));
  }
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path named = fs::read_symlink(fd.path(), error);
    EXPECT_EQ(named.string().find(target), std::string::npos) << named;
  }
}
#endif

}  // namespace
}  // namespace hangarscan
