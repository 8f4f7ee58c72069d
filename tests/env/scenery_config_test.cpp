#include "env/scenery_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/scenery_config_examples.h"

namespace hangarscan {
namespace {

using fixture::kAddOnsCfgExample;
using fixture::kSceneryCfgExample;

using Areas = std::vector<std::pair<std::uint32_t, std::string>>;

Areas AreasOf(std::string_view bytes) {
  const SceneryLibrary library = ReadSceneryLibrary(bytes);
  EXPECT_FALSE(library.fault) << bytes;
  Areas areas;
  for (const SceneryArea& area : library.areas)
    areas.emplace_back(area.number, area.local);
  return areas;
}

TEST(ReadIniTest, ReadsSectionsAndKeysLeniently) {
  const IniFile file = ReadIni(
      "\xEF\xBB\xBF"
      "orphan=before any section\n"
      "; comment\n"
      "  # another\n"
      "[ First ] trailing text\n"
      "  Key One  =  value with  inner  blanks \t\n"
      "no equals sign here\n"
      "=no key\n"
      "quoted=\" D:\\x \"\n"
      "KEY ONE=second value\n"
      "empty=\n"
      "[second]\r\n"
      "a=b=c\r\n"
      "last=no line end");
  ASSERT_FALSE(file.fault);
  ASSERT_EQ(file.sections.size(), 2u);
  const IniSection& first = file.sections[0];
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.line, 4);
  ASSERT_NE(first.Find("key one"), nullptr);
  EXPECT_EQ(*first.Find("key one"), "value with  inner  blanks");
  EXPECT_EQ(*first.Find("QUOTED"), " D:\\x ");
  EXPECT_EQ(*first.Find("empty"), "");
  EXPECT_EQ(first.Find("orphan"), nullptr);
  EXPECT_EQ(first.Find("no equals sign here"), nullptr);
  EXPECT_EQ(first.entries.size(), 4u);
  const IniSection& second = file.sections[1];
  EXPECT_EQ(second.line, 11);
  EXPECT_EQ(*second.Find("a"), "b=c");
  EXPECT_EQ(*second.Find("last"), "no line end");
}

TEST(ReadIniTest, ReportsTheLineOfAFault) {
  struct Case {
    std::string bytes;
    int line;
    std::string_view reason;
  };
  std::string tooMany;
  for (std::size_t i = 0; i < kMaxConfigEntries; ++i)
    tooMany += i == 0 ? "[s]\n" : "k=v\n";
  const Case cases[] = {
      {"[General]\nTitle=x\n[Area.001\nLocal=x\n", 3, "section header without ']'"},
      {"\r\n\r\n  [  ]  \r\n", 3, "section header without a name"},
      {"[A]\r\nk=v\r\n[\r\n", 3, "section header without ']'"},
      {std::string("[A]\nk=v\0\n", 9), 2, "binary content"},
      {tooMany + "k=v\n", static_cast<int>(kMaxConfigEntries) + 1,
       "more than 100,000 sections and keys"},
  };
  for (const Case& c : cases) {
    const IniFile file = ReadIni(c.bytes);
    ASSERT_TRUE(file.fault) << c.reason;
    EXPECT_EQ(file.fault->line, c.line) << c.reason;
    EXPECT_EQ(file.fault->reason, c.reason);
    EXPECT_TRUE(file.sections.empty());
  }
  EXPECT_FALSE(ReadIni(tooMany).fault);
}

TEST(SectionNumberTest, TakesOnlyDecimalDigitsAfterThePrefix) {
  struct Case {
    std::string_view name;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"Area.001", 1},
      {"AREA.124", 124},
      {"area.0", 0},
      {"Area.999999999", 999999999},
      {"Area.1000000000", std::nullopt},
      {"Area.", std::nullopt},
      {"Area.1a", std::nullopt},
      {"Area.-1", std::nullopt},
      {"Area. 1", std::nullopt},
      {"Area1", std::nullopt},
      {"Are", std::nullopt},
      {"Package.1", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SectionNumber(c.name, "Area."), c.number) << c.name;
}

TEST(ReadSceneryLibraryTest, GivesActiveAreasByLayerThenNumber) {
  struct Case {
    std::string name;
    std::string bytes;
    Areas areas;
  };
  const Case cases[] = {
      {"user's file",
       std::string(kSceneryCfgExample),
       {{1, "Scenery\\World"}, {2, "Scenery\\Props"}, {124, "Addon Scenery"}}},
      {"layer decides over number, number breaks ties",
       "[Area.3]\nLocal=c\nLayer=1\nActive=TRUE\n"
       "[Area.2]\nLocal=b\nLayer=5\nActive=TRUE\n"
       "[Area.1]\nLocal=a\nLayer=5\nActive=TRUE\n",
       {{3, "c"}, {1, "a"}, {2, "b"}}},
      {"numbers compared as numbers",
       "[Area.10]\nLocal=ten\nActive=TRUE\n[Area.9]\nLocal=nine\nActive=TRUE\n",
       {{9, "nine"}, {10, "ten"}}},
      {"missing or invalid layer counts as the number",
       "[Area.5]\nLocal=five\nLayer=x\nActive=TRUE\n"
       "[Area.7]\nLocal=seven\nActive=TRUE\n"
       "[Area.6]\nLocal=six\nLayer=-1\nActive=TRUE\n"
       "[Area.1]\nLocal=late\nLayer=8\nActive=TRUE\n",
       {{5, "five"}, {6, "six"}, {7, "seven"}, {1, "late"}}},
      {"same number twice keeps file order",
       "[Area.01]\nLocal=first\nActive=TRUE\n[Area.1]\nLocal=second\nActive=TRUE\n",
       {{1, "first"}, {1, "second"}}},
      {"any case of keys, names and TRUE",
       "[AREA.1]\nlocal=a\nACTIVE=true\n[area.2]\nLOCAL=b\nactive=True\n",
       {{1, "a"}, {2, "b"}}},
      {"inactive, missing Active, empty Local, no number: left out",
       "[Area.1]\nLocal=off\nActive=FALSE\n[Area.2]\nLocal=no key\n"
       "[Area.3]\nLocal=\nActive=TRUE\n[Area.4]\nActive=TRUE\n"
       "[Area.x]\nLocal=bad\nActive=TRUE\n[Areas.5]\nLocal=other\nActive=TRUE\n"
       "[Area.6]\nLocal=yes\nActive=TRUE ; on\n[Area.7]\nLocal=kept\nActive=TRUE\n",
       {{7, "kept"}}},
      {"first Active of a section counts", "[Area.1]\nLocal=a\nActive=FALSE\nActive=TRUE\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreasOf(c.bytes), c.areas) << c.name;
}

TEST(ReadSceneryLibraryTest, KeepsTheLayerAndRefusesABrokenFileWhole) {
  const SceneryLibrary library = ReadSceneryLibrary(kSceneryCfgExample);
  ASSERT_EQ(library.areas.size(), 3u);
  EXPECT_EQ(library.areas[2].layer, 124u);

  const SceneryLibrary broken =
      ReadSceneryLibrary(std::string(kSceneryCfgExample) + "[Area.126\r\n");
  ASSERT_TRUE(broken.fault);
  EXPECT_EQ(broken.fault->line, 35);
  EXPECT_TRUE(broken.areas.empty());
}

TEST(ReadAddOnsConfigTest, GivesActivePackagesAndDiscoveryPathsByNumber) {
  const AddOnsConfig config = ReadAddOnsConfig(std::string(kAddOnsCfgExample) +
                                               "[Package.10]\nPATH=E:\\Ten\nACTIVE=TRUE\n"
                                               "[Package.2]\nPATH=E:\\Two\nACTIVE=True\n"
                                               "[Package.3]\nPATH=E:\\No active key\n"
                                               "[Package.4]\nPATH=\nACTIVE=true\n"
                                               "[Package.x]\nPATH=E:\\Bad number\nACTIVE=true\n"
                                               "[DiscoveryPath.2]\nPATH=F:\\Off\nACTIVE=false\n"
                                               "[DiscoveryPath.1]\nPATH=F:\\On\nACTIVE=TRUE\n"
                                               "[DiscoveryPath.3]\nACTIVE=TRUE\n");
  ASSERT_FALSE(config.fault);
  using Packages = std::vector<std::pair<std::uint32_t, std::string>>;
  Packages packages;
  for (const ConfiguredPackage& package : config.packages)
    packages.emplace_back(package.number, package.path);
  EXPECT_EQ(packages,
            (Packages{{0, "C:\\Users\\pilot\\Documents\\Prepar3D v4 Add-ons\\ORBX\\Global"},
                      {2, "E:\\Two"},
                      {10, "E:\\Ten"}}));
  using Paths = std::vector<std::tuple<std::uint32_t, std::string, bool>>;
  Paths paths;
  for (const DiscoveryPath& path : config.discoveryPaths)
    paths.emplace_back(path.number, path.path, path.active);
  EXPECT_EQ(paths,
            (Paths{{0, "D:\\P3D Add-ons", true}, {1, "F:\\On", true}, {2, "F:\\Off", false}}));

  const AddOnsConfig broken = ReadAddOnsConfig(std::string(kAddOnsCfgExample) + "[Package.2\n");
  ASSERT_TRUE(broken.fault);
  EXPECT_EQ(broken.fault->line, 14);
  EXPECT_TRUE(broken.packages.empty());
  EXPECT_TRUE(broken.discoveryPaths.empty());
}

}  // namespace
}  // namespace hangarscan
