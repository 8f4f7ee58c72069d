#include "env/config_path.h"

#include <gtest/gtest.h>

#include <string>

namespace hangarscan {
namespace {

TEST(ConfiguredPathTest, TellsAbsoluteFromRelative) {
  struct Case {
    std::string_view path;
    bool absolute;
  };
  const Case cases[] = {
      {"C:\\Sim\\Scenery", true},
      {"d:/x", true},
      {"Z:", true},
      {"C:relative", true},
      {"\\Sim", true},
      {"/home/pilot", true},
      {"\\\\server\\share", true},
      {"//server/share", true},
      {"Scenery\\World", false},
      {"Addon Scenery", false},
      {"..\\x", false},
      {"1:\\x", false},
      {":\\x", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAbsoluteConfiguredPath(c.path), c.absolute) << c.path;
}

TEST(ConfiguredPathTest, ResolvesAgainstTheBaseWithTheBuildsSeparator) {
  struct Case {
    std::string_view base;
    std::string_view path;
    char separator;
    std::string_view resolved;
  };
  const Case cases[] = {
      {"D:\\P3D v4", "Scenery\\World", '\\', "D:\\P3D v4\\Scenery\\World"},
      {"D:\\P3D v4\\", "Scenery/World/", '\\', "D:\\P3D v4\\Scenery\\World"},
      {"/opt/p3d", "Scenery\\World\\", '/', "/opt/p3d/Scenery/World"},
      {"/opt/p3d//", "Addon Scenery", '/', "/opt/p3d/Addon Scenery"},
      {"/opt/p3d", "a\\\\b", '/', "/opt/p3d/a//b"},
      {"/opt/p3d", "D:\\Sim\\Example Field\\", '/', "D:/Sim/Example Field"},
      {"/opt/p3d", "D:\\", '/', "D:/"},
      {"/opt/p3d", "\\\\server\\share\\x\\", '\\', "\\\\server\\share\\x"},
      {"/opt/p3d", "/", '/', "/"},
      {"C:\\", "x", '\\', "C:\\x"},
      {"/", "x", '/', "/x"},
      {"/opt/p3d", "", '/', "/opt/p3d"},
      {"/opt/p3d/", "", '/', "/opt/p3d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveConfiguredPath(c.base, c.path, c.separator), c.resolved)
        << c.base << " + " << c.path;
  EXPECT_EQ(NativeConfiguredPath("Scenery/World\\", '\\'), "Scenery\\World");
}

TEST(ConfiguredPathTest, NormalisesForComparison) {
  struct Case {
    std::string_view path;
    char separator;
    std::string_view normalized;
  };
  const Case cases[] = {
      {"D:\\P3D v4\\Scenery\\World", '\\', "D:\\P3D v4\\Scenery\\World"},
      {"D:/P3D v4//./Scenery\\..\\scenery\\World\\", '\\', "D:\\P3D v4\\scenery\\World"},
      {"/opt/p3d/./a/b/../../c/", '/', "/opt/p3d/c"},
      {"/../../x", '/', "/x"},
      {"C:\\..\\x", '\\', "C:\\x"},
      {"\\\\server\\share\\..\\other", '\\', "\\\\server\\other"},
      {"//server//share/", '/', "//server/share"},
      {"../a/../../b", '/', "../../b"},
      {"a/..", '/', "."},
      {"./C:./.x.", '/', "./C:./.x."},  // a first part like a drive stays relative (fuzz finding)
      {"a\\..\\C:b", '\\', ".\\C:b"},
      {"C:", '\\', "C:"},
      {"C:a\\.\\b", '\\', "C:a\\b"},
      {"/", '/', "/"},
      {"", '/', "."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalizeConfiguredPath(c.path, c.separator), c.normalized) << c.path;
}

TEST(ConfiguredPathTest, TellsAFolderInsideAnother) {
  struct Case {
    std::string_view folder;
    std::string_view root;
    bool inside;
  };
  const Case cases[] = {
      {"/p3d/scenery", "/p3d/scenery", true},
      {"/p3d/scenery/World", "/p3d/scenery", true},
      {"/p3d/scenery2", "/p3d/scenery", false},
      {"/p3d", "/p3d/scenery", false},
      {"/anything", "/", true},
      {"/p3d", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSameOrInside(c.folder, c.root, '/'), c.inside) << c.folder << " in " << c.root;
  EXPECT_TRUE(IsSameOrInside("C:\\P3D\\scenery\\World", "C:\\P3D\\scenery", '\\'));
  EXPECT_TRUE(IsSameOrInside("C:\\x", "C:\\", '\\'));
}

}  // namespace
}  // namespace hangarscan
