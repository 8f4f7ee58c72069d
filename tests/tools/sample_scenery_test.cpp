#include "tools/sample_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/airport_tables.h"
#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bglwriter/bgl_writer.h"
#include "env/installation.h"
#include "env/scenery_walk.h"
#include "platform/platform.h"
#include "refresh/refresh.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;
using sample::MakeSampleInstallation;
using sample::SampleOptions;
using sample::SampleScenery;

SampleOptions Small(std::uint64_t seed) {
  SampleOptions options;
  options.seed = seed;
  options.airports = 1500;
  options.airportsPerFile = 200;
  options.otherBglFiles = 4;
  options.otherBglBytes = 4096;
  options.otherFiles = 4;
  return options;
}

// Every file below the folder, by its path relative to the folder.
std::map<std::string, std::vector<std::uint8_t>> Files(const std::string& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] =
          fixture::ReadFileBytes(entry.path().string());
  }
  return files;
}

class SampleSceneryTest : public fixture::CoreTest {};

TEST_F(SampleSceneryTest, MakesAnInstallationToRunTheProgramOn) {
  const SampleScenery scenery = MakeSampleInstallation(dir.Join("sample"), Small(1));
  EXPECT_TRUE(fs::is_directory(scenery.addonRoot + "/Utilities"));
  const auto config = fixture::ReadFileBytes(scenery.addonRoot + "/Bin/Prepar3DPathv4.cfg");
  const fs::path p3d = fs::path(scenery.sceneryRoot).parent_path();
  EXPECT_EQ(std::string(config.begin(), config.end()),
            "[Prepar3D]\r\nP3DROOTDIR=" + p3d.string() + "\r\n");
  EXPECT_EQ(fs::path(scenery.sceneryRoot).filename(), "scenery");
  EXPECT_EQ(scenery.airportFiles, 8);
  EXPECT_EQ(scenery.airportStructures, 1500);
  EXPECT_GT(scenery.recordLines.size(), 1400u);
  EXPECT_GT(scenery.helipadOnlyAirports, 0);
  EXPECT_GT(scenery.ilsFound, 0);
  EXPECT_EQ(scenery.correctionFiles, 10);
  EXPECT_GT(scenery.airportsCorrected, scenery.altitudesCorrected);
  EXPECT_GT(scenery.altitudesCorrected, 0);
  EXPECT_GT(scenery.correctionsMissed, 0);
}

TEST_F(SampleSceneryTest, TheSameSeedMakesTheSameScenery) {
  const SampleScenery first = MakeSampleInstallation(dir.Join("first"), Small(7));
  const SampleScenery second = MakeSampleInstallation(dir.Join("second"), Small(7));
  const SampleScenery other = MakeSampleInstallation(dir.Join("other"), Small(8));
  EXPECT_EQ(Files(first.sceneryRoot), Files(second.sceneryRoot));
  EXPECT_EQ(first.recordLines, second.recordLines);
  EXPECT_NE(Files(first.sceneryRoot), Files(other.sceneryRoot));
}

// The scenery folder's walk, then each add-on folder's in the sample's order: what a refresh
// does once it has found the add-on folders.
TEST_F(SampleSceneryTest, TheWalksFindExactlyTheLinesTheSampleExpects) {
  for (const int addOnAirports : {0, 60}) {
    SCOPED_TRACE(addOnAirports);
    ResetRun();
    SampleOptions options = Small(3);
    options.addOnAirports = addOnAirports;
    const SampleScenery scenery =
        MakeSampleInstallation(dir.Join("sample" + std::to_string(addOnAirports)), options);
    std::vector<std::string> folders = {scenery.sceneryRoot};
    folders.insert(folders.end(), scenery.addOnFolders.begin(), scenery.addOnFolders.end());
    WalkAndDecode(folders);
    EXPECT_EQ(DecoderErrorCount(), 0);
    CompactAirportTable(*tables);  // as the refresh does after its walks
    std::vector<std::string> lines;
    for (int i = 0; i < tables->counters.airportsStored; ++i)
      lines.emplace_back(tables->airportTable.Line(i));
    EXPECT_EQ(lines, scenery.recordLines);
    const RefreshCounters& counters = tables->counters;
    EXPECT_EQ(counters.maxLineLength, scenery.maxLineLength);
    EXPECT_EQ(counters.airportStructures, scenery.airportStructures);
    EXPECT_EQ(counters.airportsWithoutRunway, scenery.airportsWithoutRunway);
    EXPECT_EQ(counters.helipadOnlyAirports, scenery.helipadOnlyAirports);
    EXPECT_EQ(counters.runwaysFound, scenery.runwaysFound);
    EXPECT_EQ(counters.comsFound, scenery.comsFound);
    EXPECT_EQ(counters.ilsFound, scenery.ilsFound);
    EXPECT_EQ(counters.airportsCorrected, scenery.airportsCorrected);
    EXPECT_EQ(counters.altitudesCorrected, scenery.altitudesCorrected);
    EXPECT_EQ(counters.correctionsMissed, scenery.correctionsMissed);
    EXPECT_EQ(counters.airportsReplaced, scenery.airportsReplaced);
    EXPECT_EQ(scenery.airportsReplaced > 0, addOnAirports > 0);
  }
}

// Which folders are walked is the discovery's to decide; the sample must give it every case:
// folders to walk, and folders holding airports that must not be walked.
TEST_F(SampleSceneryTest, AddOnsComeWithTheirConfigurationAndFoldersNotToWalk) {
  SampleOptions options = Small(5);
  const SampleScenery without = MakeSampleInstallation(dir.Join("without"), options);
  EXPECT_TRUE(without.addOnFolders.empty());
  EXPECT_EQ(without.programData, "");
  EXPECT_FALSE(fs::exists(dir.Join("without/ProgramData")));

  options.addOnAirports = 40;
  const SampleScenery scenery = MakeSampleInstallation(dir.Join("with"), options);
  const fs::path root = dir.Join("with");
  EXPECT_EQ(scenery.programData, (root / "ProgramData").string());
  EXPECT_EQ(scenery.appData, (root / "AppData").string());
  EXPECT_EQ(scenery.home, (root / "home").string());
  const fs::path config = fs::path("Lockheed Martin") / "Prepar3D v4";
  for (const fs::path& file :
       {root / "ProgramData" / config / "scenery.cfg",
        root / "ProgramData" / config / "add-ons.cfg", root / "AppData" / config / "add-ons.cfg"})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  const fs::path documents = root / "home" / "Documents" / "Prepar3D v4 Add-ons";
  const fs::path p3d = fs::path(scenery.sceneryRoot).parent_path();
  const std::vector<std::string> walked = {
      (root / "Library" / "Example Field").string(),
      (p3d / "Addon Scenery").string(),
      (root / "Addons" / "Harbour Field" / "scenery").string(),
      (documents / "Mountain Strip" / "scenery").string(),
      (root / "Addons" / "Valley Strip" / "data").string(),
      (documents / "Coastal Field" / "scenery").string(),
  };
  EXPECT_EQ(scenery.addOnFolders, walked);
  for (const fs::path& notWalked :
       {root / "Library" / "Old Field", root / "Addons" / "Retired Field",
        documents / "Coastal Field" / "texture"}) {
    const auto files = Files(notWalked.string());
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& file) {
      return file.first.ends_with(".bgl");
    })) << notWalked;
  }
  EXPECT_EQ(scenery.addOnAirportFiles, 6);
  EXPECT_GT(scenery.oldFormatFiles, 0);
  EXPECT_EQ(scenery.correctionFiles, 10 + 5) << "the altitude correction files";
  // The scenery folder does not change but for a file of stock airports that appear twice.
  auto files = Files(scenery.sceneryRoot);
  EXPECT_EQ(files.erase("Samr/scenery/APX39999.bgl"), 1u);
  EXPECT_EQ(Files(without.sceneryRoot), files);
}

// The sequence of bytes anywhere in the files.
int CountIn(const std::map<std::string, std::vector<std::uint8_t>>& files,
            const std::vector<std::uint8_t>& bytes) {
  int count = 0;
  for (const auto& [name, content] : files) {
    for (auto at = content.begin();
         (at = std::search(at, content.end(), bytes.begin(), bytes.end())) != content.end(); ++at)
      ++count;
  }
  return count;
}

// Add-on airports carry DeleteAirport records of the shapes design tools write; some take the
// idents of stock airports, among them some that the scenery folder holds twice. The same
// sample without the records replaces nothing and keeps every line.
TEST_F(SampleSceneryTest, AddOnAirportsReplaceStockOnesThroughTheirDeleteRecords) {
  SampleOptions options = Small(13);
  options.addOnAirports = 100;
  const SampleScenery with = MakeSampleInstallation(dir.Join("with"), options);
  options.deleteRecords = false;
  const SampleScenery without = MakeSampleInstallation(dir.Join("without"), options);

  const auto files = Files(dir.Join("with/Addons"));
  // Id 0x0033, the size, the flags: everything, all but the approaches, or single items with
  // the apron, frequency and taxiway flags.
  const auto record = [](std::uint8_t size, std::uint16_t flags) {
    return std::vector<std::uint8_t>{0x33,
                                     0x00,
                                     size,
                                     0x00,
                                     0x00,
                                     0x00,
                                     static_cast<std::uint8_t>(flags),
                                     static_cast<std::uint8_t>(flags >> 8)};
  };
  const int all = CountIn(files, record(12, 0x0FFF));
  const int allButApproaches = CountIn(files, record(12, 0x0FFE));
  int singleItems = 0;
  for (std::uint8_t size = 16; size <= 40; size += 4)
    singleItems += CountIn(files, record(size, 0x008E));
  EXPECT_GT(all, 2 * (allButApproaches + singleItems));
  EXPECT_GT(allButApproaches, 0);
  EXPECT_GT(singleItems, 0);
  EXPECT_EQ(CountIn(Files(dir.Join("without/Addons")), record(12, 0x0FFF)), 0);

  EXPECT_GT(with.airportsReplaced, 20);
  EXPECT_EQ(without.airportsReplaced, 0);
  // Each replacement takes one line out of the sample without records, more where the stock
  // airport was there twice.
  EXPECT_GT(without.recordLines.size() - with.recordLines.size(),
            static_cast<std::size_t>(with.airportsReplaced));
  EXPECT_EQ(without.airportStructures, with.airportStructures);
}

// A whole refresh as the program runs it, on the platform under test: installation found from
// the executable's place, add-on scenery from the known folders, the database written.
TEST_F(SampleSceneryTest, ARefreshWritesTheSampleLinesWithItsAddOnsInTheirOrder) {
  SampleOptions options = Small(11);
  options.airports = 10000;
  options.airportsPerFile = 400;
  options.addOnAirports = 80;
  const SampleScenery scenery = MakeSampleInstallation(dir.Join("sample"), options);
  const fs::path addon = scenery.addonRoot;
  platform->executablePath = (addon / "Utilities" / "Hangarscanv4.exe").string();
  platform->SetKnownFolder(KnownFolder::ProgramData, scenery.programData);
  platform->SetKnownFolder(KnownFolder::RoamingAppData, scenery.appData);
  platform->SetKnownFolder(KnownFolder::Documents, (fs::path(scenery.home) / "Documents").string());
  Program program(*platform);
  ASSERT_TRUE(program.Start());
  installation = *program.Found();

  RunRefresh();

  EXPECT_EQ(RefreshErrorCount(), 0);
  const auto bytes = fixture::ReadFileBytes((addon / "Bin" / "IcaoDbWgdV4.db").string());
  const std::string database(bytes.begin(), bytes.end());
  EXPECT_NE(database.find("\r\nNBRLINE=" + std::to_string(scenery.recordLines.size()) +
                          ";MAXLINELENGHT=" + std::to_string(scenery.maxLineLength) + ";\r\n"),
            std::string::npos);
  EXPECT_TRUE(database.ends_with(sample::DatabaseRecords(scenery)))
      << "the records differ from the ones the sample expects";
  std::vector<std::string> walked;
  const std::string prefix = "Add-on scenery path found: ";
  for (const PlatformEvent& event : platform->Only(PlatformEvent::Kind::Log)) {
    if (event.text.starts_with(prefix))
      walked.push_back(event.text.substr(prefix.size(), event.text.size() - prefix.size() - 1));
  }
  EXPECT_EQ(walked, scenery.addOnFolders);
}

#ifndef _WIN32

// Every occurrence of `from` in the file becomes `to`.
void Respell(const fs::path& file, const std::string& from, const std::string& to) {
  const auto bytes = fixture::ReadFileBytes(file.string());
  std::string text(bytes.begin(), bytes.end());
  std::size_t replaced = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
    ++replaced;
  }
  ASSERT_GT(replaced, 0u) << from << " in " << file;
  fixture::WriteFile(file.string(), {text.begin(), text.end()});
}

// A refresh as the program runs it on the installation; its database and log.
std::pair<std::string, std::vector<std::string>> Refresh(ScriptedPlatform& platform,
                                                         const SampleScenery& scenery) {
  platform.events.clear();
  platform.executablePath = (fs::path(scenery.addonRoot) / "Utilities" / "Hangarscanv4").string();
  platform.SetKnownFolder(KnownFolder::ProgramData, scenery.programData);
  platform.SetKnownFolder(KnownFolder::RoamingAppData, scenery.appData);
  platform.SetKnownFolder(KnownFolder::Documents, (fs::path(scenery.home) / "Documents").string());
  Program program(platform);
  EXPECT_TRUE(program.Start());
  program.Refresh();
  std::vector<std::string> log;
  for (const PlatformEvent& event : platform.Only(PlatformEvent::Kind::Log))
    log.push_back(event.text);
  // Without an error of the run.
  EXPECT_TRUE(platform.Only(PlatformEvent::Kind::Status).back().text.ends_with("refreshed ok"));
  const auto bytes =
      fixture::ReadFileBytes((fs::path(scenery.addonRoot) / "Bin" / "IcaoDbWgdV4.db").string());
  return {std::string(bytes.begin(), bytes.end()), log};
}

// A Prepar3D installed under Wine keeps the spelling of Windows ("Scenery", "Lockheed Martin"),
// and configuration files spell paths in any case: the program finds what Windows would find.
TEST_F(SampleSceneryTest, ARefreshFindsAnInstallationSpelledInOtherCases) {
  SampleOptions options = Small(17);
  options.airports = 10500;
  options.airportsPerFile = 400;
  options.addOnAirports = 40;
  const SampleScenery exact = MakeSampleInstallation(dir.Join("exact"), options);
  const SampleScenery scenery = MakeSampleInstallation(dir.Join("windows"), options);
  const fs::path root = dir.Join("windows");
  const fs::path p3d = fs::path(scenery.sceneryRoot).parent_path();
  const fs::path bin = fs::path(scenery.addonRoot) / "Bin";
  const fs::path library = root / "ProgramData" / "Lockheed Martin" / "Prepar3D v4";
  const fs::path documents = root / "home" / "Documents" / "Prepar3D v4 Add-ons";
  fs::rename(scenery.sceneryRoot, p3d / "Scenery");
  fs::rename(bin / "Prepar3DPathv4.cfg", bin / "PREPAR3DPATHV4.CFG");
  Respell(bin / "PREPAR3DPATHV4.CFG", "Prepar3D v4", "PREPAR3D V4");
  fs::rename(library / "scenery.cfg", library / "Scenery.CFG");
  Respell(library / "Scenery.CFG", "Local=Addon Scenery", "Local=addon scenery");
  Respell(library / "Scenery.CFG", "/Library/", "/LIBRARY/");
  Respell(library / "add-ons.cfg", "/Addons/Harbour Field", "/addons/HARBOUR FIELD");
  Respell(root / "AppData" / "Lockheed Martin" / "Prepar3D v4" / "add-ons.cfg",
          "Prepar3D v4 Add-ons/Mountain Strip", "prepar3d V4 add-ons/mountain strip");
  fs::rename(root / "Addons" / "Harbour Field" / "add-on.xml",
             root / "Addons" / "Harbour Field" / "Add-on.xml");
  Respell(root / "Addons" / "Harbour Field" / "Add-on.xml", "<Path>scenery</Path>",
          "<Path>Scenery</Path>");
  fs::rename(documents / "Coastal Field" / "add-on.xml",
             documents / "Coastal Field" / "ADD-ON.XML");

  const auto [exactDatabase, exactLog] = Refresh(*platform, exact);
  const auto [database, log] = Refresh(*platform, scenery);

  EXPECT_TRUE(database.ends_with(sample::DatabaseRecords(scenery)));
  EXPECT_EQ(database, exactDatabase);
  // The same log, but for the root of the sample and the scenery folder's spelling.
  ASSERT_EQ(log.size(), exactLog.size());
  const std::string exactRoot = dir.Join("exact");
  for (std::size_t i = 0; i < log.size(); ++i) {
    std::string expected = exactLog[i];
    for (std::size_t at = expected.find(exactRoot); at != std::string::npos;
         at = expected.find(exactRoot, at))
      expected.replace(at, exactRoot.size(), root.string());
    const std::string lower = (p3d / "scenery").string(), upper = (p3d / "Scenery").string();
    if (expected.find(lower) != std::string::npos)
      expected.replace(expected.find(lower), lower.size(), upper);
    if (log[i].starts_with("Completed in")) continue;
    EXPECT_EQ(log[i], expected);
  }
}

#endif

TEST_F(SampleSceneryTest, RefusesAFolderThatIsNotEmptyAndBadCounts) {
  fixture::WriteFile(dir.Join("file.txt"), {1});
  EXPECT_THROW(MakeSampleInstallation(dir.Path(), Small(1)), std::runtime_error);
  SampleOptions tooMany = Small(1);
  tooMany.airportsPerFile = 791;
  EXPECT_THROW(MakeSampleInstallation(dir.Join("new"), tooMany), std::runtime_error);
}

}  // namespace
}  // namespace hangarscan
