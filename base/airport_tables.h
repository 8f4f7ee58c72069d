// What one refresh builds: the airport table with the encoded ident of each line and the index
// the corrections find lines by, and the counters of the run summary. Fixed sizes, made zero
// once for each refresh (base/zeroed_box.h); a run touches only the bytes of what it stores.
#pragma once

#include <array>
#include <cstdint>

#include "base/airport_key_index.h"
#include "base/line_table.h"

namespace hangarscan {

inline constexpr int kTableLines = 50000;  // counted lines; one spare slot follows them
inline constexpr int kTableSlots = kTableLines + 1;
static_assert(kTableSlots == AirportKeyIndex::kLines);
// Longest line the table takes, line feed included.
inline constexpr int kMaxRecordLineLength = 999;

// The record lines in insertion order, the spare one included. Its arena is as large as 1,000
// bytes a line, but a run touches only the bytes of the lines it stores.
using AirportLineTable = LineTable<kTableSlots, kMaxRecordLineLength, kTableSlots * 1000>;

struct RefreshCounters {
  std::int32_t airportsStored;
  std::int32_t airportStructures;
  std::int32_t airportsWithoutRunway;
  std::int32_t runwaysFound;
  std::int32_t comsFound;
  std::int32_t ilsFound;
  std::int32_t memoryExtensions;
  std::int32_t maxLineLength;
  std::int32_t airportsCorrected;
  std::int32_t altitudesCorrected;
  std::int32_t correctionsMissed;
  std::int32_t helipadOnlyAirports;
};

struct AirportTables {
  AirportLineTable airportTable;
  std::array<std::uint32_t, kTableSlots> airportKeyList;  // encoded ICAO ident of each line
  AirportKeyIndex keyIndex;                               // the corrections' way into the list
  RefreshCounters counters;
};

// Paces the progress texts: one in every kStatusPace stored airports since the program started,
// so it outlives each refresh and belongs to what runs them.
class StatusPacer {
 public:
  static constexpr int kStatusPace = 51;
  // True when this insertion shows a progress text.
  bool Tick() {
    const bool show = counter_ == 0;
    if (++counter_ >= kStatusPace) counter_ = 0;
    return show;
  }

 private:
  int counter_ = 0;
};

}  // namespace hangarscan
