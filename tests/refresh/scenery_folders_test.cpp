// The refresh over the scenery folders Prepar3D loads besides its own: the order of the walks,
// their log lines, and no file decoded twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_log.h"
#include "base/airport_tables.h"
#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bglwriter/bgl_writer.h"
#include "refresh/refresh.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using Kind = PlatformEvent::Kind;

// Each decoded file shows in the log where it was decoded.
Flow LogDecoded(BglDecoder& decoder, int) {
  decoder.Report().Log("%s%.*s\n", "decoded ", static_cast<int>(decoder.Path().size()),
                       decoder.Path().data());
  return Flow::GoOn;
}

const std::string kNoData =
    "Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not written\n";

class SceneryFoldersRefreshTest : public fixture::CoreTest {
 protected:
  SceneryFoldersRefreshTest() {
    std::filesystem::create_directories(dir.Join("Bin"));
    Bgl("P3D/scenery/APX41.BGL");
  }

  std::string Path(const std::string& relative) const { return dir.Join(relative); }
  void Bgl(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    fixture::BglFile file;
    file.AddSection(kSectionAirport);
    file.WriteTo(Path(relative));
  }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    fixture::WriteFile(Path(relative), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  void KnownFolders() {
    platform->SetKnownFolder(KnownFolder::ProgramData, Path("ProgramData"));
    platform->SetKnownFolder(KnownFolder::RoamingAppData, Path("AppData"));
    platform->SetKnownFolder(KnownFolder::Documents, Path("Documents"));
  }
  std::string Decoded(const std::string& relative) const {
    return "decoded " + Path(relative) + "\n";
  }

 private:
  fixture::UseSections sections_{
      parts, {LogDecoded, fixture::SkipSection, fixture::SkipSubstitution, fixture::SkipSection}};
};

TEST_F(SceneryFoldersRefreshTest, WalksEachFurtherFolderOnceAfterTheSceneryFolder) {
  KnownFolders();
  // The Prepar3D root, area 3, holds the scenery folder and area 1: only its other files count.
  Bgl("P3D/Addon Scenery/Inner/inner.bgl");
  Bgl("P3D/Addon Scenery/outer.bgl");
  Bgl("P3D/Addon Scenery/Innerer/innerer.bgl");
  std::filesystem::create_directories(Path("P3D/scenery/World"));
  Write("ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg",
        "[Area.1]\r\nLocal=Addon Scenery\\Inner\r\nActive=TRUE\r\n"
        "[Area.2]\r\nLocal=scenery\\World\r\nActive=TRUE\r\n"
        "[Area.3]\r\nLocal=.\r\nActive=TRUE\r\n"
        "[Area.4]\r\nLocal=Gone\r\nActive=TRUE\r\n");
  Write("Documents/Prepar3D v4 Add-ons/Field/add-on.xml",
        "<SimBase.Document><AddOn.Component><Category>Scenery</Category><Path>scenery</Path>"
        "</AddOn.Component></SimBase.Document>");
  Bgl("Documents/Prepar3D v4 Add-ons/Field/scenery/field.bgl");
  Write("Documents/Prepar3D v4 Add-ons/Broken/add-on.xml", "<SimBase.Document>\n<a>");

  RunRefresh();

  const std::string root = Path("P3D") + kPathSeparator + ".";
  EXPECT_EQ(LogTexts(),
            "Refresh database starting...\n" + Decoded("P3D/scenery/APX41.BGL") +
                "Add-on scenery path found: " + Path("P3D/Addon Scenery/Inner") + "\n" +
                Decoded("P3D/Addon Scenery/Inner/inner.bgl") +
                "Add-on scenery path found: " + root + "\n" + "decoded " + root + kPathSeparator +
                "Addon Scenery" + kPathSeparator + "Innerer" + kPathSeparator + "innerer.bgl\n" +
                "decoded " + root + kPathSeparator + "Addon Scenery" + kPathSeparator +
                "outer.bgl\n" + "Add-on scenery path not found, skipped: " + Path("P3D/Gone") +
                "\n" + "Unable to read config file, skipped: " +
                Path("Documents/Prepar3D v4 Add-ons/Broken/add-on.xml") +
                " line 2: element not closed\n" + "Add-on scenery path found: " +
                Path("Documents/Prepar3D v4 Add-ons/Field/scenery") + "\n" +
                Decoded("Documents/Prepar3D v4 Add-ons/Field/scenery/field.bgl") + kNoData);
  // Nothing of the configuration is an error of the run.
  EXPECT_EQ(RefreshErrorCount(), 0);
  EXPECT_EQ(platform->Only(Kind::Box).size(), 1u);
  // The host hears of each source as the walk begins it, and of each file decoded.
  using Source = fixture::RecordingHost::Source;
  const std::vector<std::pair<SourceKind, std::string>> sources = {
      {SourceKind::SceneryFolder, Path("P3D/scenery")},
      {SourceKind::SceneryLibraryArea, Path("P3D/Addon Scenery/Inner")},
      {SourceKind::SceneryLibraryArea, root},
      {SourceKind::AddOnPackage, Path("Documents/Prepar3D v4 Add-ons/Field/scenery")}};
  ASSERT_EQ(host.sources.size(), sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source& source = host.sources[i];
    EXPECT_EQ(source.index, static_cast<int>(i));
    EXPECT_EQ(source.kind, sources[i].first);
    EXPECT_EQ(source.folder, sources[i].second);
  }
  EXPECT_EQ(host.decoded.size(), 5u);
}

TEST_F(SceneryFoldersRefreshTest, SourcesCarryTheAreaTitleAndThePackageName) {
  KnownFolders();
  Bgl("P3D/Addon Scenery/Inner/inner.bgl");
  Write("ProgramData/Lockheed Martin/Prepar3D v4/scenery.cfg",
        "[Area.1]\r\nTitle=Inner Airfields\r\nLocal=Addon Scenery\\Inner\r\nActive=TRUE\r\n");
  Write("Documents/Prepar3D v4 Add-ons/Field/add-on.xml",
        "<SimBase.Document><AddOn.Name> LEAB Albacete </AddOn.Name><AddOn.Component>"
        "<Category>Scenery</Category><Path>scenery</Path></AddOn.Component></SimBase.Document>");
  Bgl("Documents/Prepar3D v4 Add-ons/Field/scenery/field.bgl");

  RunRefresh();

  ASSERT_EQ(host.sources.size(), 3u);
  EXPECT_EQ(host.sources[0].title, "");
  EXPECT_EQ(host.sources[1].title, "Inner Airfields");
  EXPECT_EQ(host.sources[2].title, "LEAB Albacete");
  EXPECT_EQ(host.sources[2].kind, SourceKind::AddOnPackage);
}

TEST_F(SceneryFoldersRefreshTest, WithoutConfigurationEveryOutputIsAsBefore) {
  // No known folder, then known folders that hold no configuration: the same events.
  RunRefresh();
  const std::vector<PlatformEvent> without = platform->events;
  platform->events.clear();
  KnownFolders();
  std::filesystem::create_directories(Path("ProgramData/Lockheed Martin/Prepar3D v4"));
  std::filesystem::create_directories(Path("Documents/Prepar3D v4 Add-ons/Empty"));
  RunRefresh();
  EXPECT_EQ(platform->events, without);
  EXPECT_EQ(LogTexts(),
            "Refresh database starting...\n" + Decoded("P3D/scenery/APX41.BGL") + kNoData);
}

}  // namespace
}  // namespace hangarscan
