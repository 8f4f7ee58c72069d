// The read-ahead changes nothing a refresh decodes, reports or logs: walks of generated trees with
// and without it give the same table, counters and events, also when files change between their
// reading or decoding ahead and the decoder's turn, and when the budget holds less than a file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/airport_tables.h"
#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bgl/decode_ahead.h"
#include "bgl/read_ahead.h"
#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "env/scenery_walk.h"
#include "platform/file_hooks.h"
#include "platform/path_query.h"
#include "tests/support/test_env.h"
#include "tools/sample_scenery.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

// What is done to a file just before the decoder's turn, after it was read ahead.
enum class Change { Delete, CutInHeader, CutInSections, CutInData, Replace, Folder };

struct Outcome {
  std::vector<std::string> lines;
  std::vector<int> counters;
  int errors = 0;
  std::vector<PlatformEvent> events;
};

// The changes of the walk in progress, by the index of the file they hit.
std::map<int, Change> gChanges;
int gIndex = 0;

void Apply(std::string_view path) {
  const auto change = gChanges.find(gIndex++);
  if (change == gChanges.end()) return;
  const std::string file(path);
  const auto bytes = fixture::ReadFileBytes(file);
  const auto cut = [&](std::size_t size) {
    fixture::WriteFile(file, {bytes.begin(), bytes.begin() + std::min(size, bytes.size())});
  };
  switch (change->second) {
    case Change::Delete:
      fs::remove(file);
      break;
    case Change::CutInHeader:
      cut(30);
      break;
    case Change::CutInSections:
      cut(70);
      break;
    case Change::CutInData:
      cut(bytes.size() * 2 / 3);
      break;
    case Change::Replace:
      // Another file of the same size takes the name: other bytes, nothing to tell by its size.
      fixture::WriteFile(file + ".new", std::vector<std::uint8_t>(bytes.size(), 0x5A));
      fs::rename(file + ".new", file);
      break;
    case Change::Folder:
      fs::remove(file);
      fs::create_directory(file);
      break;
  }
}

// Decodes the read-ahead's listing as the refresh does, each file served from it where it can.
void DecodeListing(ReadAhead& readAhead, BglDecoder& decoder, Reporter& report) {
  decoder.UseReadAhead(&readAhead);
  fixture::ReportingSink sink(report,
                              [&decoder](std::string_view path) { decoder.DecodeFile(path); });
  readAhead.Drain(sink);
  decoder.UseReadAhead(nullptr);
}

class ReadAheadTest : public fixture::CoreTest {
 protected:
  // Makes the tree anew: a few broken copies of an airport file beside the generated files.
  std::string MakeTree() {
    const std::string folder = dir.Join("install");
    fs::remove_all(folder);
    sample::SampleOptions options;
    options.seed = 5;
    options.airports = 1500;
    options.airportsPerFile = 60;
    options.otherBglFiles = 10;
    options.otherBglBytes = 16 * 1024;
    options.otherBglMaxBytes = 200 * 1024;
    options.otherFiles = 10;
    options.correctionFiles = 3;
    const sample::SampleScenery scenery = sample::MakeSampleInstallation(folder, options);
    std::string airportFile;
    for (const auto& entry : fs::recursive_directory_iterator(scenery.sceneryRoot)) {
      if (entry.path().filename().string().starts_with("APX")) airportFile = entry.path().string();
    }
    const auto bytes = fixture::ReadFileBytes(airportFile);
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{40}, std::size_t{100}, bytes.size() / 2, bytes.size() - 1}) {
      fixture::WriteFile(
          scenery.sceneryRoot + kPathSeparator + "Cut" + std::to_string(size) + ".bgl",
          {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)});
    }
    return scenery.sceneryRoot;
  }

  Outcome WalkTree(const std::optional<ReadAheadLimits>& limits,
                   const std::map<int, Change>& changes = {}) {
    const std::string root = MakeTree();
    platform->events.clear();
    gChanges = changes;
    gIndex = 0;
    // Each walk is a refresh of its own: fresh tables, decoder and error count.
    const ZeroedBox<AirportTables> walkTables;
    Reporter report(host);
    StatusPacer walkPacer;
    BglDecoder decoder(*walkTables, report, walkPacer);
    if (limits) {
      ReadAheadLimits changing = *limits;
      changing.taken = Apply;
      const WalkFolder folder{root, {}};
      ReadAhead readAhead(*platform, std::span(&folder, 1), changing);
      {
        const DecodeAhead decoding(readAhead, decoder, changing.decoders);
        DecodeListing(readAhead, decoder, report);
      }
      // Reads as from a disk start the reading ahead after the decoder's first few files.
      if (limits->memoryFirstRead == std::chrono::nanoseconds::min()) {
        EXPECT_GT(readAhead.Served(), 0u);
      }
    } else {
      // Without read-ahead, the change comes just before the decoder's turn; with it, once the
      // file's reading ahead is over (ReadAheadLimits::taken).
      fixture::ReportingSink sink(report, [&decoder](std::string_view path) {
        Apply(path);
        decoder.DecodeFile(path);
      });
      const WalkFolder folder{root, {}};
      ListFolders(*platform, std::span(&folder, 1), sink);
    }
    Outcome outcome;
    for (int i = 0; i < walkTables->counters.airportsStored; ++i)
      outcome.lines.emplace_back(walkTables->airportTable.Line(i));
    const RefreshCounters& c = walkTables->counters;
    outcome.counters = {c.airportsStored,     c.airportStructures, c.airportsWithoutRunway,
                        c.runwaysFound,       c.comsFound,         c.ilsFound,
                        c.memoryExtensions,   c.maxLineLength,     c.airportsCorrected,
                        c.altitudesCorrected, c.correctionsMissed, c.helipadOnlyAirports};
    outcome.errors = report.ErrorCount();
    outcome.events = platform->events;
    return outcome;
  }
};

struct LimitsCase {
  const char* name;
  ReadAheadLimits limits;
};

TEST_F(ReadAheadTest, WalksGiveWhatTheyGiveWithoutReadAhead) {
  // After the files the decoder reads itself until its reads have shown a disk.
  const std::map<int, Change> changes = {{6, Change::Delete},         {8, Change::CutInHeader},
                                         {10, Change::CutInSections}, {12, Change::CutInData},
                                         {14, Change::Replace},       {16, Change::Folder}};
  // Reads taken for a disk's keep every file read ahead, so every change meets bytes read ahead.
  constexpr auto kFromDisk = std::chrono::nanoseconds::min();
  const LimitsCase cases[] = {
      {"the program's limits", {}},
      {"the program's limits, reads as from a disk", {.memoryFirstRead = kFromDisk}},
      // Less than one airport file: files are read ahead in part, and wait for the budget.
      {"a budget below a file", {3, 6000, 4000, 4, kFromDisk}},
      {"one reader, one file ahead", {1, 1 << 20, 1 << 20, 2, kFromDisk}},
      {"no file decoded ahead", {.decoders = 0}},
      {"three threads decoding ahead", {.decoders = 3}},
      {"two threads decoding ahead, reads as from a disk",
       {.memoryFirstRead = kFromDisk, .decoders = 2, .stagedFiles = 4}},
  };
  for (const bool changed : {false, true}) {
    const std::map<int, Change>& hits = changed ? changes : std::map<int, Change>{};
    const Outcome expected = WalkTree(std::nullopt, hits);
    ASSERT_GT(expected.lines.size(), 1000u);
    ASSERT_GT(expected.errors, 0);  // the broken files were reported
    for (const LimitsCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (changed ? ", files changed" : ""));
      const Outcome outcome = WalkTree(c.limits, hits);
      EXPECT_EQ(outcome.lines, expected.lines);
      EXPECT_EQ(outcome.counters, expected.counters);
      EXPECT_EQ(outcome.errors, expected.errors);
      EXPECT_EQ(outcome.events, expected.events);
    }
  }
}

// One listing serves the walk and the readers: a folder holding one walked before passes over
// its files on both sides, and names that sort otherwise by their bytes than without case come in
// the listing's order to both. Every file decoded was served from its bytes read ahead, and the
// decoder never opened one itself.
TEST_F(ReadAheadTest, EveryFileTheWalkDecodesIsServedFromOneListing) {
  const std::string root = dir.Join("P3D");
  const std::vector<std::string> names = {"Inner/b.BGL", "Inner/A.bgl", "_c.bgl", "Z.bgl",
                                          "a2.Bgl"};
  for (const std::string& name : names) {
    fixture::BglFile file;
    fixture::AddAirports(file.AddSection(kSectionAirport),
                         {fixture::AirportRecord(fixture::AirportFixedPart{})});
    const std::string path = dir.Join("P3D/" + name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    file.WriteTo(path);
  }
  const std::vector<WalkFolder> folders = {
      {root + kPathSeparator + "Inner", {}},
      {root, {FoldPathCase(root + kPathSeparator + "Inner")}},
  };
  ReadAheadLimits limits;
  limits.memoryFirstRead = std::chrono::nanoseconds::min();  // every read as from a disk
  std::vector<std::string> taken;
  static std::vector<std::string>* gTaken = nullptr;
  gTaken = &taken;
  limits.taken = [](std::string_view path) { gTaken->emplace_back(path); };
  ReadAhead readAhead(*platform, folders, limits);
  // The disk was met before the first file, so that every file is read ahead.
  for (int i = 0; i < 16; ++i)
    readAhead.Opened(std::chrono::hours(1));
  ArmReadFault({0, ReadFault::Error, false, FaultThreads::Arming});
  DecodeListing(readAhead, Decoder(), reporter);
  EXPECT_EQ(ReadsSinceArmed(), 0) << "opens and reads of the decoder's own";
  ArmReadFault({});
  gTaken = nullptr;

  const auto at = [this](const std::string& name) { return dir.Join("P3D/" + name); };
  const std::vector<std::string> expected = {at("Inner/A.bgl"), at("Inner/b.BGL"), at("a2.Bgl"),
                                             at("Z.bgl"), at("_c.bgl")};
  EXPECT_EQ(host.decoded, expected);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(readAhead.Served(), expected.size());
}

// While reads come at memory speed, as a refresh assumes at its start, nothing is read ahead: the
// decoder reads as fast itself. When its own reads meet the disk, the files still ahead of it are
// read ahead.
TEST_F(ReadAheadTest, FilesAtMemorySpeedAreLeftToTheDecoderUntilTheDiskIsMet) {
  constexpr int kFiles = 120;
  constexpr int kDiskMetAt = 60;
  const std::string root = dir.Join("P3D");
  fs::create_directories(root);
  for (int i = 0; i < kFiles; ++i) {
    fixture::BglFile file;
    fixture::AddAirports(file.AddSection(kSectionAirport),
                         {fixture::AirportRecord(fixture::AirportFixedPart{})});
    file.WriteTo(dir.Join("P3D/F" + std::to_string(1000 + i) + ".bgl"));
  }
  struct Run {
    ReadAhead* readAhead = nullptr;
    int taken = 0;
    std::uint64_t servedBefore = 0;
  };
  static Run* gRun = nullptr;
  Run run;
  gRun = &run;
  ReadAheadLimits limits;
  limits.readers = 2;
  limits.memoryFirstRead = std::chrono::minutes(1);  // every read as from memory
  limits.taken = [](std::string_view) {
    if (++gRun->taken != kDiskMetAt) return;
    gRun->servedBefore = gRun->readAhead->Served();
    for (int i = 0; i < 16; ++i)
      gRun->readAhead->Opened(std::chrono::hours(1));
  };
  const WalkFolder folder{root, {}};
  ReadAhead readAhead(*platform, std::span(&folder, 1), limits);
  run.readAhead = &readAhead;
  DecodeListing(readAhead, Decoder(), reporter);
  gRun = nullptr;

  EXPECT_EQ(host.decoded.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(run.servedBefore, 0u) << "the files were left to the decoder";
  EXPECT_GT(readAhead.Served(), 0u) << "read ahead once the disk was met";
}

}  // namespace
}  // namespace hangarscan
