// What a refresh must make of the sample: the texts the decoder renders for each record, and the
// airport table it builds over the walk with the counters it keeps. A model of the decoder's
// rules of its own, kept apart from the files the generator writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bglwriter/airport_records.h"
#include "tools/sample_scenery.h"

namespace hangarscan::sample {

// Names compared as the listing orders them: a-z folded to A-Z, ties broken by the raw bytes.
bool ListedBefore(const std::string& a, const std::string& b);

// The position key the database shows for the fields: thousandths of a degree, each coordinate
// shifted by 300 degrees, longitude first.
std::string PositionKey(std::uint32_t longitudeField, std::uint32_t latitudeField);

// The heading the decoder renders: magnetic variation and localizer heading summed with the
// whole-degree steps it takes, negative sums kept as they come out.
int RenderedIlsHeading(int variation, int heading);

// The ILS fragment of a runway end marked `digit` as it stands after the substitution.
std::string IlsText(char digit, const std::string& ident, std::uint32_t kilohertz, int variation,
                    int heading);
// The runway fragment, with the ILS texts of its ends.
std::string RunwayText(const fixture::RunwaySubRecord& runway, int length,
                       const std::string& ilsText);
// The COM fragment of a frequency on the 25 kHz raster.
std::string ComText(std::uint16_t type, std::uint32_t kilohertz);
// The record line of an airport; runwayFragments is none without a runway.
std::string RecordLine(const fixture::AirportFixedPart& fixed, const std::string& ident,
                       const std::string& name, const std::string& country,
                       const std::string& comText,
                       const std::optional<std::string>& runwayFragments);

// A correction as the table sees it: the airport it seeks, the key it writes over the found
// line and the altitude field it puts in.
struct Correction {
  std::string ident;
  std::string key;
  std::int32_t altitude;  // the altitude field's value: hundredths of the record's field
};

// One file's effect on the table, replayed in walk order: its corrections come in the airport
// pass, its lines in the name-list pass after it.
struct WalkedFile {
  std::string region;
  std::string name;
  std::vector<Correction> corrections;
  std::vector<std::string> lines;
  std::vector<std::string> idents;  // of each line
  std::vector<bool> replaces;       // of each line: its airport deletes the one of its ident
};

// The airport table as a refresh builds it, and the counters it keeps on the way.
class TableModel {
 public:
  explicit TableModel(SampleScenery& result) : result_(result) {}
  void Replay(const WalkedFile& file);

 private:
  void Apply(const Correction& correction);
  bool Replace(const std::string& line, const std::string& ident);
  bool CorrectAltitude(std::string& line, std::int32_t altitude);
  void Longest(std::size_t length);

  SampleScenery& result_;
  std::vector<std::string> idents_;
};

}  // namespace hangarscan::sample
