// Files decoded ahead wait for their turn: a walk whose files were all decoded ahead before it
// came to them stores, reports and tells the host exactly what a walk without read-ahead does,
// also for a file whose decoding reports an error, a Prepar3D v5 airport file passed over, an
// add-on airport that replaces a stored one, a correction of a stored airport, and a file that
// changed after it was decoded ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/airport_tables.h"
#include "bgl/bgl_decoder.h"
#include "bgl/decode_ahead.h"
#include "bgl/read_ahead.h"
#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "bglwriter/name_list_records.h"
#include "env/scenery_walk.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using fixture::ShiftedIdent;

enum class Kind { Stock, AddOn, Correction, V5 };

struct Airport {
  const char* ident;
  const char* name;
  Kind kind = Kind::Stock;
  std::int32_t altitude = 0;
};

fixture::ByteList RecordOf(const Airport& airport) {
  fixture::AirportFixedPart fixed;
  fixed.ident = ShiftedIdent(airport.ident);
  fixed.altitude = airport.altitude;
  switch (airport.kind) {
    case Kind::Stock:
      return fixture::AirportRecord(fixed, {fixture::Runway()});
    case Kind::AddOn:
      return fixture::AirportRecord(fixed, {fixture::Runway(), fixture::DeleteAirport()});
    case Kind::Correction:
      return fixture::CorrectionRecord(fixed);
    case Kind::V5:
      fixed.id = 0x00AB;
      return fixture::AirportRecord(fixed, {fixture::Runway()});
  }
  return {};
}

std::vector<std::uint8_t> FileOf(const std::vector<Airport>& airports) {
  std::vector<fixture::NamedAirport> named;
  for (const Airport& airport : airports)
    named.push_back({RecordOf(airport), ShiftedIdent(airport.ident), airport.name});
  return fixture::NamedAirportFile(named).Build();
}

constexpr int kFiles = 12;
constexpr int kChanged = 9;  // the file that changes after it was decoded ahead

struct Outcome {
  std::vector<std::string> lines;
  RefreshCounters counters;
  int errors;
  std::vector<std::string> decoded;
  std::vector<std::string> skipped;
  std::vector<std::string> lineEvents;  // change, line, ident and name of each
  std::vector<PlatformEvent> events;
};

class DecodeAheadTest : public fixture::CoreTest {
 protected:
  DecodeAheadTest() : root_(dir.Join("scenery")) {
    std::filesystem::create_directories(root_);
    for (int i = 0; i < kFiles; ++i)
      fixture::WriteFile(Path(i), Bytes(i));
  }

  std::string Path(int i) const {
    return root_ + kPathSeparator + "F" + std::to_string(10 + i) + ".bgl";
  }

  static std::vector<std::uint8_t> Bytes(int i) {
    const std::string ident = "K" + std::string(1, static_cast<char>('A' + i)) + "AA";
    const std::string name = "Airport " + std::to_string(i);
    switch (i) {
      case 3: {
        // Cut in its airport data: the decoding reports a read error.
        std::vector<std::uint8_t> bytes = FileOf({{"KDAA", "Cut"}});
        bytes.resize(bytes.size() * 2 / 3);
        return bytes;
      }
      case 5:
        return FileOf({{"KBAA", "Add-on", Kind::AddOn}});
      case 7:
        return FileOf({{"KCAA", "Correction", Kind::Correction, 123000}});
      case 10:
        return FileOf({{"KKAA", "Prepar3D v5", Kind::V5}});
      default:
        return FileOf({{ident.c_str(), name.c_str()}, {("X" + ident.substr(1)).c_str(), "Second"}});
    }
  }

  // What takes the changed file's place at its turn.
  void Change(std::string_view path) {
    if (path != Path(kChanged)) return;
    fixture::WriteFile(Path(kChanged) + ".new", FileOf({{"KZZZ", "Changed"}, {"KZZY", "Too"}}));
    std::filesystem::rename(Path(kChanged) + ".new", Path(kChanged));
  }

  Outcome Walk(bool decodeAhead) {
    platform->events.clear();
    host.decoded.clear();
    host.skipped.clear();
    host.lines.clear();
    const ZeroedBox<AirportTables> walkTables;
    Reporter report(host);
    StatusPacer walkPacer;
    BglDecoder decoder(*walkTables, report, walkPacer);
    const WalkFolder folder{root_, {}};
    if (decodeAhead) {
      static DecodeAheadTest* gTest = nullptr;
      static ReadAhead* gReadAhead = nullptr;
      gTest = this;
      ReadAheadLimits limits;
      limits.memoryFirstRead = std::chrono::minutes(1);  // every read as from memory
      limits.decoders = 1;
      limits.stagedFiles = kFiles;
      // The first file waits until every other one was decoded ahead; each file changes once
      // its turn has come, as without read-ahead.
      limits.taken = [](std::string_view path) {
        for (int i = 0; i < 10000 && gReadAhead->DecodedAhead() < kFiles - 1; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gTest->Change(path);
      };
      ReadAhead readAhead(*platform, std::span(&folder, 1), limits);
      gReadAhead = &readAhead;
      {
        const DecodeAhead decoding(readAhead, decoder, limits.decoders);
        decoder.UseReadAhead(&readAhead);
        fixture::ReportingSink sink(
            report, [&decoder](std::string_view path) { decoder.DecodeFile(path); });
        readAhead.Drain(sink);
        decoder.UseReadAhead(nullptr);
      }
      EXPECT_GE(readAhead.DecodedAhead(), static_cast<std::uint64_t>(kFiles - 1));
    } else {
      fixture::ReportingSink sink(report, [&](std::string_view path) {
        Change(path);
        decoder.DecodeFile(path);
      });
      ListFolders(*platform, std::span(&folder, 1), sink);
    }
    CompactAirportTable(*walkTables);
    Outcome outcome{{}, walkTables->counters, report.ErrorCount(), host.decoded, host.skipped,
                    {}, platform->events};
    for (int i = 0; i < walkTables->counters.airportsStored; ++i)
      outcome.lines.emplace_back(walkTables->airportTable.Line(i));
    for (const fixture::RecordingHost::Line& line : host.lines) {
      outcome.lineEvents.push_back(std::to_string(static_cast<int>(line.change)) + " " +
                                   std::to_string(line.line) + " " + line.ident + " " + line.name);
    }
    return outcome;
  }

  void Restore() {
    for (int i = 0; i < kFiles; ++i)
      fixture::WriteFile(Path(i), Bytes(i));
  }

 private:
  std::string root_;
};

TEST_F(DecodeAheadTest, FilesDecodedAheadAreStoredAtTheirTurnAsWithoutIt) {
  const Outcome expected = Walk(false);
  ASSERT_EQ(expected.errors, 1);  // the cut file
  ASSERT_EQ(expected.skipped.size(), 1u);
  ASSERT_EQ(expected.counters.airportsReplaced, 1);
  ASSERT_EQ(expected.counters.airportsCorrected, 1);
  Restore();
  const Outcome outcome = Walk(true);
  EXPECT_EQ(outcome.lines, expected.lines);
  EXPECT_EQ(std::memcmp(&outcome.counters, &expected.counters, sizeof(RefreshCounters)), 0);
  EXPECT_EQ(outcome.errors, expected.errors);
  EXPECT_EQ(outcome.decoded, expected.decoded);
  EXPECT_EQ(outcome.skipped, expected.skipped);
  EXPECT_EQ(outcome.lineEvents, expected.lineEvents);
  EXPECT_EQ(outcome.events, expected.events);
}

}  // namespace
}  // namespace hangarscan
