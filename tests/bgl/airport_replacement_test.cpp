// An add-on airport whose DeleteAirport sub-record deletes all runways takes the place of the
// lines of its ident stored before: whole files through every decoder, as a walk decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/airport_tables.h"
#include "bgl/bgl_decoder.h"
#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "bglwriter/name_list_records.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using fixture::DeleteAirportSubRecord;
using fixture::ShiftedIdent;
using Kind = PlatformEvent::Kind;

// One airport record of a file, named in the file's name list by the name its line shows.
struct Airport {
  const char* ident = "";
  const char* name = "";
  std::optional<DeleteAirportSubRecord> deletes;
  std::uint32_t lowBits = 0;  // what a scenery compiler puts into the ident field's low 5 bits
  bool correction = false;    // neither runway nor helipad: it corrects the stored line
  bool helipadOnly = false;
  std::int32_t altitude = 0;

  std::uint32_t IdentField() const { return ShiftedIdent(ident) | lowBits; }
};
using File = std::vector<Airport>;

Airport Stock(const char* ident, const char* name) {
  Airport airport;
  airport.ident = ident;
  airport.name = name;
  return airport;
}
Airport WithDelete(const char* ident, const char* name, const DeleteAirportSubRecord& deletes) {
  Airport airport = Stock(ident, name);
  airport.deletes = deletes;
  return airport;
}
// What design tools write into every add-on airport: delete everything of the ident.
Airport AddOn(const char* ident, const char* name, std::uint32_t lowBits = 0) {
  Airport airport = WithDelete(ident, name, {});
  airport.lowBits = lowBits;
  return airport;
}
Airport Heliport(const char* ident, const char* name) {
  Airport airport = AddOn(ident, name);
  airport.helipadOnly = true;
  return airport;
}
Airport Correction(const char* ident, std::uint32_t lowBits, std::int32_t altitude) {
  Airport airport = Stock(ident, "Correction");
  airport.lowBits = lowBits;
  airport.correction = true;
  airport.altitude = altitude;
  return airport;
}

DeleteAirportSubRecord Flags(std::uint16_t flags) {
  DeleteAirportSubRecord record;
  record.flags = flags;
  return record;
}
DeleteAirportSubRecord CutTo(std::size_t bytes) {
  DeleteAirportSubRecord record;
  record.cutTo = bytes;
  return record;
}

fixture::ByteList RecordOf(const Airport& airport) {
  fixture::AirportFixedPart fixed;
  fixed.ident = airport.IdentField();
  fixed.altitude = airport.altitude;
  // A correction carries a name, as correction files do: a record of its fixed part alone is
  // bypassed.
  std::vector<fixture::ByteList> subRecords = {airport.correction
                                                   ? fixture::OtherSubRecord(0x0019, 20)
                                               : airport.helipadOnly ? fixture::Helipad()
                                                                     : fixture::Runway()};
  if (airport.deletes) subRecords.push_back(fixture::DeleteAirport(*airport.deletes));
  if (airport.correction) return fixture::CorrectionRecord(fixed, subRecords);
  return fixture::AirportRecord(fixed, subRecords);
}

class AirportReplacementTest : public fixture::CoreTest {
 protected:
  void Decode(const File& airports) {
    std::vector<fixture::NamedAirport> named;
    for (const Airport& airport : airports)
      named.push_back({RecordOf(airport), airport.IdentField(), airport.name});
    DecodeFile(fixture::NamedAirportFile(named), "file" + std::to_string(files_++) + ".bgl");
  }
  void DecodeAll(const std::vector<File>& files) {
    for (const File& file : files)
      Decode(file);
  }

  // The names the table's lines show in order, once the walk's end has compacted it.
  std::vector<std::string> Names() {
    CompactAirportTable(*tables);
    std::vector<std::string> names;
    for (int i = 0; i < tables->counters.airportsStored; ++i) {
      const std::string line(tables->airportTable.Line(i));
      const std::size_t from = line.find(';') + 1;
      names.push_back(line.substr(from, line.find(';', from) - from));
    }
    return names;
  }
  std::string Line(int i) { return std::string(tables->airportTable.Line(i)); }

 private:
  int files_ = 0;
};

struct Case {
  const char* what;
  std::vector<File> files;
  std::vector<std::string> names;  // of the lines, in table order
  int replaced;
};

TEST_F(AirportReplacementTest, AnAddOnAirportTakesThePlaceOfTheLinesOfItsIdent) {
  const Case cases[] = {
      {"an ident held by no line is inserted as any other",
       {{Stock("KPDX", "Portland")}, {AddOn("KSEA", "Add-on")}},
       {"Portland", "Add-on"},
       0},
      {"an ident held once: its line is replaced in place",
       {{Stock("KSEA", "Seattle"), Stock("KPDX", "Portland")}, {AddOn("KSEA", "Add-on")}},
       {"Add-on", "Portland"},
       1},
      {"an ident held twice: the first line is replaced, the second leaves, the rest keep order",
       {{Stock("KSEA", "Seattle"), Stock("KPDX", "Portland")},
        {Stock("KBFI", "Boeing"), Stock("KSEA", "Seattle again"), Stock("KGEG", "Spokane")},
        {AddOn("KSEA", "Add-on")}},
       {"Add-on", "Portland", "Boeing", "Spokane"},
       1},
      {"ident fields that differ in their low 5 bits name the same airport",
       {{Stock("KSEA", "Seattle")}, {AddOn("KSEA", "Add-on", 0x1F)}},
       {"Add-on"},
       1},
      {"a heliport is stored as an airport, so it replaces too",
       {{Stock("KSEA", "Seattle")}, {Heliport("KSEA", "Heliport")}},
       {"Heliport"},
       1},
      {"two replacing records of one ident in one file: the second replaces the first",
       {{Stock("KSEA", "Seattle"), Stock("KPDX", "Portland")},
        {AddOn("KSEA", "First"), AddOn("KSEA", "Second", 1)}},
       {"Second", "Portland"},
       2},
      {"two replacing records of one ident in two files: the later file wins",
       {{Stock("KSEA", "Seattle"), Stock("KPDX", "Portland")},
        {AddOn("KSEA", "First")},
        {AddOn("KSEA", "Second")}},
       {"Second", "Portland"},
       2},
      {"a replacing airport replaces the lines of its own file stored before it",
       {{Stock("KPDX", "Portland"), AddOn("KPDX", "Add-on", 2)}},
       {"Add-on"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRun();
    DecodeAll(c.files);
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(tables->counters.airportsStored, static_cast<int>(c.names.size()));
    EXPECT_EQ(tables->counters.airportsReplaced, c.replaced);
    EXPECT_EQ(DecoderErrorCount(), 0);
  }
}

TEST_F(AirportReplacementTest, OnlyADeleteAirportOfEightBytesOrMoreWithTheRunwayFlagReplaces) {
  namespace flags = fixture::delete_flags;
  struct Flagged {
    const char* what;
    DeleteAirportSubRecord record;
    bool replaces;
  };
  DeleteAirportSubRecord single;  // single runways, starts and frequencies, no runway flag
  single.flags = flags::kAll & ~flags::kRunways;
  single.runways = {{}, {}};
  single.starts = {{}};
  single.frequencies = {{}, {}, {}};
  const Flagged records[] = {
      {"everything deleted (0x0FFF)", Flags(flags::kAll), true},
      {"all but the approaches (0x0FFE)", Flags(flags::kAll & ~flags::kApproaches), true},
      {"the runways alone", Flags(flags::kRunways), true},
      {"all but the runways", Flags(flags::kAll & ~flags::kRunways), false},
      {"single runways, starts and frequencies, without the runway flag", single, false},
      {"nothing", Flags(0), false},
      {"6 bytes: the header alone", CutTo(6), false},
      {"7 bytes: half a flags field", CutTo(7), false},
      {"8 bytes: the flags and no counts", CutTo(8), true},
      {"12 bytes: flags and counts", CutTo(12), true},
  };
  for (const Flagged& r : records) {
    SCOPED_TRACE(r.what);
    ResetRun();
    DecodeAll({{Stock("KSEA", "Seattle")}, {WithDelete("KSEA", "Add-on", r.record)}});
    const std::vector<std::string> replaced = {"Add-on"};
    const std::vector<std::string> both = {"Seattle", "Add-on"};
    EXPECT_EQ(Names(), r.replaces ? replaced : both);
    EXPECT_EQ(tables->counters.airportsReplaced, r.replaces ? 1 : 0);
    EXPECT_EQ(tables->counters.airportStructures, 2);
    EXPECT_EQ(DecoderErrorCount(), 0) << "every size is a sub-record the walk passes over";
  }
}

TEST_F(AirportReplacementTest, ADeleteAirportInACorrectionRecordOnlyCorrects) {
  Airport correction = Correction("KSEA", 0, 133000);
  correction.deletes = DeleteAirportSubRecord{};
  DecodeAll({{Stock("KSEA", "Seattle")}, {correction}});
  ASSERT_EQ(Names(), std::vector<std::string>{"Seattle"});
  EXPECT_NE(Line(0).find("\x80"
                         "1330;"),
            std::string::npos);
  EXPECT_EQ(tables->counters.airportsCorrected, 1);
  EXPECT_EQ(tables->counters.airportsReplaced, 0);
  EXPECT_EQ(DecoderErrorCount(), 0);
}

TEST_F(AirportReplacementTest, AReplacementCountsAsAnInsertionForTheLongestLineAndThePacing) {
  Decode({Stock("KSEA", "Seattle")});
  const int stockLength = tables->counters.maxLineLength;
  Decode({AddOn("KSEA", "Seattle Tacoma Intl Field")});
  EXPECT_EQ(tables->counters.maxLineLength, stockLength + 18);
  // The progress text comes every 51 insertions: the replacement is the second.
  File more;
  for (int i = 0; i < 50; ++i) {
    static const std::array<std::string, 50> kIdents = [] {
      std::array<std::string, 50> idents;
      for (int k = 0; k < 50; ++k)
        idents[static_cast<std::size_t>(k)] = "X" + std::to_string(100 + k);
      return idents;
    }();
    more.push_back(Stock(kIdents[static_cast<std::size_t>(i)].c_str(), "More"));
  }
  Decode(more);
  std::vector<std::string> statuses;
  for (const PlatformEvent& event : platform->Only(Kind::Status))
    statuses.push_back(event.text);
  EXPECT_EQ(statuses,
            (std::vector<std::string>{"Status: utility running, 1 airports found so far",
                                      "Status: utility running, 51 airports found so far"}));
}

// The replaced line takes the add-on's ident field as its key: corrections seek that one.
TEST_F(AirportReplacementTest, CorrectionsFollowTheReplacement) {
  struct Following {
    const char* what;
    std::uint32_t correctionLowBits;
    bool corrected;
  };
  const Following cases[] = {
      {"a correction compiled as the add-on corrects its line", 3, true},
      {"a correction of the stock ident field misses", 0, false},
  };
  for (const Following& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRun();
    DecodeAll({{Stock("KSEA", "Seattle")},
               {AddOn("KSEA", "Add-on", 3)},
               {Correction("KSEA", c.correctionLowBits, 133000)}});
    ASSERT_EQ(Names(), std::vector<std::string>{"Add-on"});
    EXPECT_EQ(tables->airportKeyList[0], ShiftedIdent("KSEA") | 3);
    EXPECT_EQ(Line(0).find("\x80"
                           "1330;") != std::string::npos,
              c.corrected);
    EXPECT_EQ(tables->counters.airportsCorrected, c.corrected ? 1 : 0);
    EXPECT_EQ(tables->counters.correctionsMissed, c.corrected ? 0 : 1);
    EXPECT_EQ(DecoderErrorCount(), 0);
  }
}

TEST_F(AirportReplacementTest, ALineACorrectionChangedBeforeIsReplacedWhole) {
  Decode({AddOn("KSEA", "Add-on")});
  const std::string addOnLine = Line(0);
  ResetRun();

  DecodeAll(
      {{Stock("KSEA", "Seattle")}, {Correction("KSEA", 0, 133000)}, {AddOn("KSEA", "Add-on")}});
  ASSERT_EQ(Names(), std::vector<std::string>{"Add-on"});
  EXPECT_EQ(Line(0), addOnLine);
  EXPECT_EQ(tables->counters.airportsCorrected, 1);
  EXPECT_EQ(tables->counters.airportsReplaced, 1);
}

// The table holds 50,000 lines, one line short before the file: a replacing airport after the
// one that fills it adds no line, so it meets no limit; when it takes two lines out, the table
// has room again and later files are read.
TEST_F(AirportReplacementTest, AReplacementInAFullTableMeetsNoLimit) {
  struct Full {
    const char* what;
    std::vector<int> seattleLines;  // lines of the stored table that hold KSEA
    int stored;                     // after the file
  };
  const Full cases[] = {
      {"the ident held once", {10}, kTableLines},
      {"the ident held twice", {10, 20}, kTableLines - 1},
  };
  for (const Full& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRun();
    platform->events.clear();
    for (int i = 0; i < kTableLines - 1; ++i) {
      const bool seattle =
          std::find(c.seattleLines.begin(), c.seattleLines.end(), i) != c.seattleLines.end();
      tables->airportKeyList[static_cast<std::size_t>(i)] = seattle ? ShiftedIdent("KSEA") : 0;
      fixture::StoreTableLine(*tables,
                              seattle ? "300000300000KSEA;Seattle;C;\n" : "300000300000;A;B;\n");
    }
    Decode({Stock("KPDX", "Portland"), AddOn("KSEA", "Add-on")});
    EXPECT_TRUE(platform->Only(Kind::Box).empty());
    EXPECT_EQ(tables->counters.airportsStored, c.stored);
    EXPECT_EQ(tables->counters.airportsReplaced, 1);
    Decode({Stock("KBFI", "Boeing")});
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kTableLines));
    EXPECT_EQ(names[10], "Add-on");
    EXPECT_EQ(names[kTableLines - 1], c.stored < kTableLines ? "Boeing" : "Portland");
    EXPECT_EQ(DecoderErrorCount(), 0);
  }
}

}  // namespace
}  // namespace hangarscan
