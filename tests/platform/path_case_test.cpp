// Paths resolved as Windows finds them, in a tree spelled as a Windows installer spells it.
#include "platform/path_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bglwriter/bgl_writer.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

class PathCaseTest : public ::testing::Test {
 protected:
  PathCaseTest() {
    for (const char* folder : {"ProgramData/Lockheed Martin/Prepar3D v4", "P3D/Scenery/World",
                               "P3D/Caf\xC3\xA9", "Twice/SCENERY", "Twice/Scenery"})
      fs::create_directories(dir.Join(folder));
    fixture::WriteFile(dir.Join("ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg"), {1});
  }
  std::string Resolve(const std::string& relative) const {
    return ResolvePathCase(dir.Join(relative));
  }

  fixture::TempDir dir;
};

#ifndef _WIN32

TEST_F(PathCaseTest, APartMissingAsSpelledIsTheEntryThatEqualsItWithoutRegardToCase) {
  struct Case {
    const char* path;
    const char* resolved;
  };
  const Case cases[] = {
      // Spelled as they are: unchanged, to the byte.
      {"P3D/Scenery/World", "P3D/Scenery/World"},
      {"P3D//Scenery/./World/", "P3D//Scenery/./World/"},
      // As a configuration file spells them.
      {"P3D/scenery/world", "P3D/Scenery/World"},
      {"PROGRAMDATA/lockheed martin/PREPAR3D V4/Scenery.CFG",
       "ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg"},
      {"P3D/SCENERY//./WORLD/", "P3D/Scenery//./World/"},
      {"P3D/scenery/../SCENERY/world", "P3D/Scenery/../Scenery/World"},
      // Only a-z fold: a byte beyond ASCII must match as it is.
      {"P3D/CAF\xC3\xA9", "P3D/Caf\xC3\xA9"},
      {"P3D/CAF\xC3\x89", "P3D/CAF\xC3\x89"},
      // Of several that equal it, the first in listing order: upper case before lower.
      {"Twice/scenery", "Twice/SCENERY"},
      {"Twice/Scenery", "Twice/Scenery"},
      // Nothing equals a part: it and what follows stay as spelled.
      {"P3D/sceneri/world", "P3D/sceneri/world"},
      {"p3d/Gone/scenery", "P3D/Gone/scenery"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Resolve(c.path), dir.Join(c.resolved));
  }
}

TEST_F(PathCaseTest, ARelativePathIsResolvedFromTheWorkingFolder) {
  const fs::path kept = fs::current_path();
  fs::current_path(dir.Path());
  EXPECT_EQ(ResolvePathCase("p3d/scenery"), "P3D/Scenery");
  EXPECT_EQ(ResolvePathCase("./p3d/../P3D/scenery"), "./P3D/../P3D/Scenery");
  fs::current_path(kept);
  EXPECT_EQ(ResolvePathCase(""), "");
}

#else

TEST_F(PathCaseTest, WindowsFindsEveryCaseItself) {
  EXPECT_EQ(Resolve("p3d/scenery/world"), dir.Join("p3d/scenery/world"));
}

#endif

}  // namespace
}  // namespace hangarscan
