// Saved results change nothing a refresh writes, logs, shows or tells: after each change to a
// generated installation (a package installed, a file replaced behind an old last-write time, a
// file deleted, a folder renamed, an area switched off, a correction added after its airport, an
// add-on airport that replaces a stock one added or removed, the saved file itself damaged), the
// refresh that applies the saved outcomes gives byte for byte what a refresh that reads every file
// gives. A refresh with nothing changed opens no BGL file; one after a package was installed opens
// that package's files alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bglwriter/bgl_writer.h"
#include "env/find_no_case.h"
#include "platform/file_hooks.h"
#include "refresh/refresh.h"
#include "refresh/results_file.h"
#include "tests/support/test_env.h"
#include "tools/sample_scenery.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRefused = "Saved results not used, every BGL file read: ";

class SavedResultsTest : public fixture::CoreTest {
 public:
  SavedResultsTest() {
    sample::SampleOptions options;
    options.seed = 11;
    options.airports = 10400;
    options.airportsPerFile = 160;
    options.otherBglFiles = 6;
    options.otherBglBytes = 8 * 1024;
    options.otherFiles = 6;
    options.correctionFiles = 3;
    options.addOnAirports = 30;
    scenery = sample::MakeSampleInstallation(dir.Join("install"), options);
    installation.sceneryRoot = scenery.sceneryRoot;
    installation.prepar3dRoot = fs::path(scenery.sceneryRoot).parent_path().string();
    platform->SetKnownFolder(KnownFolder::ProgramData, scenery.programData);
    platform->SetKnownFolder(KnownFolder::RoamingAppData, scenery.appData);
    platform->SetKnownFolder(KnownFolder::Documents, scenery.home + "/Documents");
    fs::create_directories(dir.Join("Bin"));
  }

  struct Outcome {
    bool written = false;
    std::vector<std::uint8_t> database;
    std::vector<PlatformEvent> events;
    std::vector<std::string> decoded;
    int errors = 0;
    int refusals = 0;                 // log lines that refused the saved file
    std::vector<std::string> opened;  // BGL files opened
    std::uint64_t reused = 0;
  };

  Outcome Run(bool everything) {
    platform->events.clear();
    host.decoded.clear();
    pacer = StatusPacer();
    readEverything = everything;
    TakeOpenedToRead();
    Outcome outcome;
    outcome.written = RunRefresh();
    outcome.database = fixture::ReadFileBytes(installation.databasePath);
    outcome.errors = RefreshErrorCount();
    outcome.decoded = host.decoded;
    outcome.reused = LastRefresh().ResultsReused();
    for (const std::string& path : TakeOpenedToRead()) {
      if (FindNoCase(path, ".bgl") != std::string::npos) outcome.opened.push_back(path);
    }
    std::sort(outcome.opened.begin(), outcome.opened.end());
    for (const PlatformEvent& event : platform->events) {
      if (event.text.starts_with(kRefused)) {
        ++outcome.refusals;
      } else if (event.text.find("Completed") == std::string::npos) {
        // The run's duration differs from run to run.
        outcome.events.push_back(event);
      }
    }
    return outcome;
  }

  std::string ResultsPath() const { return ResultsPathOf(installation.databasePath); }
  // The first walked file below the scenery folder with that name.
  std::string SceneryFile(const std::string& name) const {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scenery.sceneryRoot)) {
      if (entry.path().filename() == name && entry.path().string().find("/.") == std::string::npos)
        return entry.path().string();
    }
    ADD_FAILURE() << "no " << name;
    return {};
  }
  std::string Documents(const std::string& relative) const {
    return scenery.home + "/Documents/Prepar3D v4 Add-ons/" + relative;
  }
  // A package of the Documents folder with one scenery file, a copy of `bgl`; its path.
  std::string InstallPackage(const std::string& name, const std::string& bgl) {
    fs::create_directories(Documents(name + "/scenery"));
    std::ofstream(Documents(name + "/add-on.xml"))
        << "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"AddOnXml\" version=\"4,0\">\r\n"
           "<AddOn.Name>"
        << name
        << "</AddOn.Name>\r\n<AddOn.Component>\r\n<Category>Scenery</Category>\r\n"
           "<Path>scenery</Path>\r\n</AddOn.Component>\r\n</SimBase.Document>\r\n";
    const std::string copy = Documents(name + "/scenery/" + fs::path(bgl).filename().string());
    fs::copy_file(bgl, copy);
    return copy;
  }
  std::vector<std::string> BglFilesIn(const std::string& folder) const {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (FindNoCase(entry.path().filename().string(), ".bgl") != std::string::npos)
        files.push_back(entry.path().string());
    }
    return files;
  }

  sample::SampleScenery scenery;
};

void ChangeByteAt(const std::string& path, std::uint64_t at, bool fromEnd) {
  std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), at);
  bytes[fromEnd ? bytes.size() - 1 - at : at] ^= 0x5A;
  // Rewritten in place, as an installer that keeps the file would.
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct Change {
  const char* name;
  void (*apply)(SavedResultsTest& test);
  bool refused;                  // the saved file is refused, with one log line
  const char* reread = nullptr;  // the name of a file that must be read again
};

const Change kChanges[] = {
    {"PackageInstalled",
     [](SavedResultsTest& t) { t.InstallPackage("New Field", t.SceneryFile("APX41003.bgl")); },
     false, "APX41003.bgl"},
    {"SameSizeReplacementWithLastWriteTimeSetBack",
     [](SavedResultsTest& t) {
       const std::string path = t.SceneryFile("APX41004.bgl");
       const fs::file_time_type written = fs::last_write_time(path);
       // A letter of the last airport's name, in the name list at the file's end.
       ChangeByteAt(path, 3, true);
       fs::last_write_time(path, written);
     },
     false, "APX41004.bgl"},
    {"FileDeleted", [](SavedResultsTest& t) { fs::remove(t.SceneryFile("APX41001.bgl")); }, false},
    {"FolderRenamed",
     [](SavedResultsTest& t) {
       const fs::path region = fs::path(t.SceneryFile("APX41006.bgl")).parent_path().parent_path();
       fs::rename(region, region.parent_path() / (region.filename().string() + " Renamed"));
     },
     false},
    {"AreaSwitchedOff",
     [](SavedResultsTest& t) {
       const std::string cfg = t.scenery.programData + "/Lockheed Martin/Prepar3D v4/scenery.cfg";
       std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(cfg);
       std::string text(bytes.begin(), bytes.end());
       const std::size_t area = text.find("Title=Example Field");
       const std::size_t active = text.find("Active=TRUE", area);
       ASSERT_NE(active, std::string::npos);
       text.replace(active, 11, "Active=FALSE");
       fixture::WriteFile(cfg, std::vector<std::uint8_t>(text.begin(), text.end()));
     },
     false},
    {"CorrectionAddedAfterItsAirport",
     [](SavedResultsTest& t) {
       const std::string target = t.Documents("Coastal Field/scenery/ZCX00100.bgl");
       fs::copy_file(t.SceneryFile("ZCX00100.bgl"), target);
     },
     false, "ZCX00100.bgl"},
    {"ReplacingAddOnAdded",
     [](SavedResultsTest& t) {
       const std::vector<std::string> files =
           t.BglFilesIn(t.scenery.addonRoot + "/../Addons/Harbour Field/scenery");
       ASSERT_FALSE(files.empty());
       t.InstallPackage("New Harbour", files.front());
     },
     false},
    {"ReplacingAddOnRemoved",
     [](SavedResultsTest& t) {
       for (const std::string& file :
            t.BglFilesIn(t.scenery.addonRoot + "/../Addons/Harbour Field/scenery"))
         fs::remove(file);
     },
     false},
    {"SavedFileCut",
     [](SavedResultsTest& t) {
       fs::resize_file(t.ResultsPath(), fs::file_size(t.ResultsPath()) / 2);
     },
     true},
    {"SavedFileBitFlipped",
     [](SavedResultsTest& t) {
       ChangeByteAt(t.ResultsPath(), fs::file_size(t.ResultsPath()) / 2, false);
     },
     true},
    {"SavedFileOfAnotherVersion",
     // The format's version follows the magic and the length.
     [](SavedResultsTest& t) { ChangeByteAt(t.ResultsPath(), 16, false); }, true},
};

class SavedResultsChangeTest : public SavedResultsTest,
                               public ::testing::WithParamInterface<Change> {};

TEST_P(SavedResultsChangeTest, TheRefreshIsTheSameAsOneThatReadsEveryFile) {
  ASSERT_TRUE(Run(true).written);
  GetParam().apply(*this);
  const Outcome saved = Run(false);
  const Outcome full = Run(true);
  ASSERT_TRUE(full.written);
  EXPECT_EQ(saved.database, full.database);
  EXPECT_EQ(saved.events, full.events);
  EXPECT_EQ(saved.decoded, full.decoded);
  EXPECT_EQ(saved.errors, full.errors);
  EXPECT_EQ(full.refusals, 0);
  EXPECT_EQ(saved.refusals, GetParam().refused ? 1 : 0);
  if (GetParam().refused) {
    EXPECT_EQ(saved.reused, 0u);
    EXPECT_EQ(saved.opened, full.opened);
  } else {
    EXPECT_GT(saved.reused, 0u);
    EXPECT_LT(saved.opened.size(), full.opened.size());
  }
  if (GetParam().reread != nullptr) {
    EXPECT_TRUE(std::any_of(saved.opened.begin(), saved.opened.end(), [](const std::string& path) {
      return fs::path(path).filename() == GetParam().reread;
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, SavedResultsChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SavedResultsTest, NothingChangedOpensNoBglFileAndAPackageOpensItsFilesAlone) {
  const Outcome first = Run(true);
  ASSERT_TRUE(first.written);
  ASSERT_FALSE(first.opened.empty());
  const Outcome unchanged = Run(false);
  EXPECT_EQ(unchanged.opened, std::vector<std::string>{});
  EXPECT_EQ(unchanged.reused, first.decoded.size());
  EXPECT_EQ(unchanged.database, first.database);

  const std::string installed = InstallPackage("New Field", SceneryFile("APX41003.bgl"));
  const Outcome after = Run(false);
  ASSERT_EQ(after.opened.size(), 1u);
  EXPECT_TRUE(fs::equivalent(after.opened[0], installed)) << after.opened[0];
  EXPECT_EQ(after.reused, first.decoded.size());
}

TEST_F(SavedResultsTest, AMissingSavedFileIsReadEverythingSilently) {
  ASSERT_TRUE(Run(true).written);
  fs::remove(ResultsPath());
  const Outcome saved = Run(false);
  EXPECT_EQ(saved.refusals, 0);
  EXPECT_EQ(saved.reused, 0u);
  EXPECT_TRUE(fs::exists(ResultsPath()));
}

// A fault at a read or a write of the saved file: the database and the saved file stay as a
// faultless refresh leaves them. Nothing changes between the refreshes, so both are the same
// bytes before and after.
class SavedResultsFaultTest : public fixture::CoreTest {
 protected:
  SavedResultsFaultTest() {
    sample::SampleOptions options;
    options.seed = 12;
    options.airports = 11000;
    options.airportsPerFile = 200;
    options.otherBglFiles = 2;
    options.otherFiles = 2;
    options.correctionFiles = 1;
    const sample::SampleScenery scenery =
        sample::MakeSampleInstallation(dir.Join("install"), options);
    installation.sceneryRoot = scenery.sceneryRoot;
    installation.prepar3dRoot = fs::path(scenery.sceneryRoot).parent_path().string();
    fs::create_directories(dir.Join("Bin"));
    readEverything = false;
    EXPECT_TRUE(RunRefresh());
    oldDatabase = fixture::ReadFileBytes(installation.databasePath);
    oldResults = fixture::ReadFileBytes(ResultsPathOf(installation.databasePath));
  }

  // The refresh, then what it left; `removable`: the temporary files could be removed.
  void RunAndExpectWhole(const std::string& what, bool removable = true) {
    platform->events.clear();
    RunRefresh();
    ArmFileFault({});
    ArmReadFault({});
    EXPECT_EQ(fixture::ReadFileBytes(installation.databasePath), oldDatabase) << what;
    EXPECT_EQ(fixture::ReadFileBytes(ResultsPathOf(installation.databasePath)), oldResults) << what;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Join("Bin")))
      EXPECT_TRUE(!removable || entry.path().extension() != ".tmp") << what;
  }
  int Refusals() const {
    int refusals = 0;
    for (const PlatformEvent& event : platform->Only(PlatformEvent::Kind::Log))
      refusals += event.text.starts_with(kRefused) ? 1 : 0;
    return refusals;
  }

  std::vector<std::uint8_t> oldDatabase;
  std::vector<std::uint8_t> oldResults;
};

TEST_F(SavedResultsFaultTest, AFailedReadOfTheSavedFileReadsEveryFileAndSavesItAnew) {
  // The open, the seek that tells the size, the read.
  for (int nth = 1; nth <= 3; ++nth) {
    ArmReadFault({nth});
    RunAndExpectWhole("read " + std::to_string(nth));
    EXPECT_EQ(Refusals(), 1) << nth;
    EXPECT_EQ(LastRefresh().ResultsReused(), 0u) << nth;
  }
}

TEST_F(SavedResultsFaultTest, AFailedWriteOfTheSavedFileKeepsTheOldOne) {
  // Where the saved file's operations begin: its open, just before its one write.
  int first = 0;
  WriteWatcher previous;
  previous = WatchWrites([&](std::string_view path, std::string_view text) {
    if (path.ends_with(".results.tmp")) first = FileOpsSinceArmed();
    if (previous) previous(path, text);
  });
  ArmFileFault({});
  RunRefresh();
  WatchWrites(std::move(previous));
  ASSERT_GT(first, 0);
  // The open, the write, the flush, the close and the rename; once, and from there on.
  for (int nth = first; nth < first + 5; ++nth) {
    for (const bool sticky : {false, true}) {
      ArmFileFault({nth, false, FileOp::Open, sticky});
      // Failing for good, the removal of the temporary file fails too: the next save takes it.
      RunAndExpectWhole("write " + std::to_string(nth) + (sticky ? " on" : ""), !sticky);
      EXPECT_EQ(Refusals(), 0);
    }
  }
}

}  // namespace
}  // namespace hangarscan
