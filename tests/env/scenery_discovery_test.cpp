#include "env/scenery_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bglwriter/bgl_writer.h"
#include "env/config_text.h"
#include "platform/path_query.h"
#include "platform/platform.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using Strings = std::vector<std::string>;

const std::string kFound = "walk ";
const std::string kNotFound = "note Add-on scenery path not found, skipped: ";
const std::string kUnreadable = "note Unable to read config file, skipped: ";

std::string Xml(const Strings& sceneryPaths) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\r\n"
      "  <AddOn.Component><Category>Texture</Category><Path>texture</Path></AddOn.Component>\r\n";
  for (const std::string& path : sceneryPaths)
    xml += "  <AddOn.Component><Category>Scenery</Category><Path>" + path +
           "</Path></AddOn.Component>\r\n";
  return xml + "</SimBase.Document>\r\n";
}

std::string Package(int number, const std::string& path, bool active) {
  return "[Package." + std::to_string(number) + "]\r\nPATH=" + path +
         "\r\nACTIVE=" + (active ? "true" : "false") + "\r\n";
}

std::string Area(const std::string& number, int layer, const std::string& local, bool active) {
  return "[Area." + number + "]\r\nLocal=" + local + "\r\nLayer=" + std::to_string(layer) +
         "\r\nActive=" + (active ? "TRUE" : "FALSE") + "\r\n";
}

// An installation in the scratch folder: the Prepar3D root "P3D" with its scenery folder, and
// the three known folders "ProgramData", "AppData" and "Documents" (made when written into).
class SceneryDiscoveryTest : public fixture::CoreTest {
 protected:
  SceneryDiscoveryTest() {
    Folder("P3D/scenery/World");
    platform->SetKnownFolder(KnownFolder::ProgramData, dir.Join("ProgramData"));
    platform->SetKnownFolder(KnownFolder::RoamingAppData, dir.Join("AppData"));
    platform->SetKnownFolder(KnownFolder::Documents, dir.Join("Documents"));
  }

  std::string Path(const std::string& relative) const { return dir.Join(relative); }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    fixture::WriteFile(Path(relative), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  void SceneryCfg(const std::string& text) const {
    Write("ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg", text);
  }
  void AddOnsCfg(const std::string& known, const std::string& text) const {
    Write(known + "/Lockheed Martin/Prepar3D v4/add-ons.cfg", text);
  }

  // Each step as "walk <folder>" or "note <line>".
  Strings Discover() {
    Strings shown;
    for (const SceneryStep& step :
         DiscoverSceneryFolders(*platform, Path("P3D/scenery"), Path("P3D")))
      shown.push_back((step.kind == SceneryStep::Kind::Walk ? "walk " : "note ") + step.text);
    return shown;
  }
};

TEST_F(SceneryDiscoveryTest, FindsTheFoldersInTheOrderPrepar3dLoadsThem) {
  // Areas by Layer, then N; relative to the Prepar3D root; those of the scenery folder, the
  // inactive one and one walked already are passed over, the missing one is noted.
  Folder("P3D/Addon Scenery/A");
  Folder("Elsewhere");
  SceneryCfg("[General]\r\nTitle=Prepar3D Scenery\r\n" +
             Area("004", 5, Path("Elsewhere") + "\\", true) +
             Area("003", 5, "Addon Scenery\\A", true) + Area("001", 1, "scenery\\World", true) +
             Area("002", 3, "D:\\Old", false) + Area("006", 7, "Addon Scenery/./A/", true) +
             Area("005", 6, "Addon Scenery\\Gone", true));
  // Packages by N, then the packages below the active discovery folders, in listing order.
  Write("Pkg1/add-on.xml", Xml({"scenery", "more\\scenery"}));
  Folder("Pkg1/scenery");
  Folder("Pkg1/more/scenery");
  Write("Disc/B/add-on.xml", Xml({Path("Elsewhere")}));
  Write("Disc/a/add-on.xml", Xml({"s"}));
  Folder("Disc/a/s");
  Folder("Disc/C");
  Folder("Off/D");
  Write("Off/D/add-on.xml", Xml({"."}));
  AddOnsCfg("ProgramData", Package(1, Path("Pkg1"), true) + Package(0, Path("Pkg0"), false) +
                               "[DiscoveryPath.1]\r\nPATH=" + Path("Off") +
                               "\r\nACTIVE=false\r\n[DiscoveryPath.0]\r\nPATH=" + Path("Disc") +
                               "\r\n");
  // The same package again is read once; a package that is gone is noted.
  AddOnsCfg("AppData", Package(0, Path("Pkg1"), true) + Package(1, Path("Pkg9"), true));
  // Then the packages of the Documents folder, and of its older place.
  Write("Documents/Prepar3D v4 Add-ons/Y/add-on.xml", Xml({"."}));
  Write("Documents/Prepar3D v4 Add-ons/Z/add-on.xml", Xml({Path("P3D/Addon Scenery/A")}));
  Folder("Documents/Prepar3D v4 Add-ons/NoPackage/scenery");
  Write("Documents/Prepar3D v4 Files/Add-ons/X/add-on.xml", Xml({"sc"}));
  Folder("Documents/Prepar3D v4 Files/Add-ons/X/sc");

  const Strings expected = {
      kFound + Path("P3D/Addon Scenery/A"),
      kFound + Path("Elsewhere"),
      kNotFound + Path("P3D/Addon Scenery/Gone"),
      kFound + Path("Pkg1/scenery"),
      kFound + Path("Pkg1/more/scenery"),
      kFound + Path("Disc/a/s"),
      kNotFound + Path("Pkg9"),
      kFound + Path("Documents/Prepar3D v4 Add-ons/Y") + kPathSeparator + ".",
      kFound + Path("Documents/Prepar3D v4 Files/Add-ons/X/sc"),
  };
  EXPECT_EQ(Discover(), expected);
}

TEST_F(SceneryDiscoveryTest, NoConfigurationOrNoKnownFolderGivesNothing) {
  EXPECT_EQ(Discover(), Strings{});
  Folder("ProgramData/Lockheed Martin/Prepar3D v4");
  Folder("Documents/Prepar3D v4 Add-ons");
  EXPECT_EQ(Discover(), Strings{});
  // A folder the system does not name is not searched.
  Write("Documents/Prepar3D v4 Add-ons/Y/add-on.xml", Xml({"."}));
  platform->SetKnownFolder(KnownFolder::Documents, "");
  EXPECT_EQ(Discover(), Strings{});
}

struct FailureCase {
  const char* name;
  // Relative path and text, "" for a folder; "{a/b}" in a text or a note is the scratch path.
  std::vector<std::pair<std::string, std::string>> files;
  Strings steps;
};

class DiscoveryFailureTest : public SceneryDiscoveryTest,
                             public ::testing::WithParamInterface<FailureCase> {
 protected:
  std::string Expand(const std::string& text) const {
    const std::size_t open = text.find('{');
    if (open == std::string::npos) return text;
    const std::size_t close = text.find('}', open);
    return text.substr(0, open) + Path(text.substr(open + 1, close - open - 1)) +
           Expand(text.substr(close + 1));
  }
};

const std::string kCfg = "ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg";
const std::string kAddOns = "AppData/Lockheed Martin/Prepar3D v4/add-ons.cfg";

// Every way a file or folder can fail: one line each, and the rest still found.
const FailureCase kFailures[] = {
    {"SceneryCfgWithAFault",
     {{kCfg, "[General]\r\n[Area.1\r\nLocal=x\r\n"}},
     {kUnreadable + "{" + kCfg + "} line 2: section header without ']'"}},
    {"SceneryCfgThatIsAFolder", {{kCfg, ""}}, {kUnreadable + "{" + kCfg + "}: cannot be read"}},
    {"SceneryCfgTooLarge",
     {{kCfg, std::string(kMaxConfigBytes + 1, ';')}},
     {kUnreadable + "{" + kCfg + "}: file larger than 4 MB"}},
    {"AddOnsCfgInUtf16WithoutItsMark",
     {{kAddOns, std::string("[\0P\0", 4)}},
     {kUnreadable + "{" + kAddOns + "} line 1: binary content"}},
    {"AddOnXmlWithAFault",
     {{kAddOns, Package(0, "{P}", true) + Package(1, "{Q}", true)},
      {"P/add-on.xml", "<SimBase.Document>\r\n<AddOn.Component>\r\n</SimBase.Document>"},
      {"Q/add-on.xml", Xml({"s"})},
      {"Q/s", ""}},
     {kUnreadable + "{P/add-on.xml} line 3: end tag does not match its start tag", "walk {Q/s}"}},
    {"PackageWithoutAddOnXml",
     {{kAddOns, Package(0, "{P}", true)}, {"P", ""}},
     {kNotFound + "{P/add-on.xml}"}},
    {"MissingDiscoveryFolderAndSceneryFolder",
     {{kAddOns, "[DiscoveryPath.0]\r\nPATH=..\\Gone\r\n" + Package(0, "{P}", true)},
      {"P/add-on.xml", Xml({"gone", "s"})},
      {"P/s", ""}},
     {kNotFound + "{P/gone}", "walk {P/s}",
      kNotFound + "{AppData/Lockheed Martin/Prepar3D v4/../Gone}"}},
};

TEST_P(DiscoveryFailureTest, IsOneLineAndTheRestIsStillFound) {
  for (const auto& [path, text] : GetParam().files) {
    if (text.empty()) {
      Folder(path);
    } else {
      Write(path, Expand(text));
    }
  }
  Strings expected;
  for (const std::string& step : GetParam().steps)
    expected.push_back(Expand(step));
  EXPECT_EQ(Discover(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscoveryFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneryDiscoveryTest, AFolderHoldingOnesWalkedBeforePassesOverTheirFiles) {
  // The Prepar3D root holds the scenery folder and an area walked before it.
  Folder("P3D/Addon Scenery/Inner");
  SceneryCfg(Area("1", 1, "Addon Scenery\\Inner", true) + Area("2", 2, ".", true));
  const std::vector<SceneryStep> steps =
      DiscoverSceneryFolders(*platform, Path("P3D/scenery"), Path("P3D"));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].text, Path("P3D/Addon Scenery/Inner"));
  EXPECT_EQ(steps[1].text, Path("P3D") + kPathSeparator + ".");
  const Strings below = {FoldPathCase(Path("P3D/./scenery")),
                         FoldPathCase(Path("P3D/./Addon Scenery/Inner"))};
  EXPECT_EQ(steps[1].walkedBelow, below);
}

#ifndef _WIN32
TEST_F(SceneryDiscoveryTest, AFolderReachedThroughALinkIsTheFolderItLeadsTo) {
  Folder("Elsewhere");
  std::filesystem::create_directory_symlink(Path("Elsewhere"), Path("P3D/Link"));
  std::filesystem::create_directory_symlink(Path("P3D/scenery/World"), Path("ToWorld"));
  SceneryCfg(Area("1", 1, "Link", true) + Area("2", 2, Path("Elsewhere"), true) +
             Area("3", 3, Path("ToWorld"), true));
  EXPECT_EQ(Discover(), Strings{kFound + Path("P3D/Link")});
}
#endif

}  // namespace
}  // namespace hangarscan
