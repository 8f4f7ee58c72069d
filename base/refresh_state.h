// The run-wide state: fixed paths, the airport table that one refresh builds, its key list, the
// counters of the run summary and the shared buffers. One instance with static storage, zero at
// program start and never freed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/airport_key_index.h"
#include "base/line_table.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

inline constexpr int kTableLines = 50000;  // counted lines; one spare slot follows them
inline constexpr int kTableSlots = kTableLines + 1;
// Entries of the table, those of lines taken out by replacements included: twice its slots, so
// that dropping the entries of lines taken out is needed seldom and frees many each time.
inline constexpr int kTableEntries = 2 * kTableSlots;
static_assert(kTableEntries == AirportKeyIndex::kLines);
// Longest line the table takes, line feed included.
inline constexpr int kMaxRecordLineLength = 999;
inline constexpr int kMessageScratchBytes = 40000;

// The record lines in insertion order, the spare one included. Its arena is as large as 1,000
// bytes a line, but a run touches only the bytes of the lines it stores.
using AirportLineTable =
    LineTable<kTableSlots, kMaxRecordLineLength, kTableSlots * 1000, kTableEntries>;

// Stored together, in this order, and cleared together.
struct RefreshCounters {
  std::int32_t AirportsStored;
  std::int32_t AirportStructures;
  std::int32_t AirportsWithoutRunway;
  std::int32_t RunwaysFound;
  std::int32_t ComsFound;
  std::int32_t IlsFound;
  std::int32_t MemoryExtensions;
  std::int32_t MaxLineLength;
  std::int32_t AirportsCorrected;
  std::int32_t AltitudesCorrected;
  std::int32_t CorrectionsMissed;
  std::int32_t HelipadOnlyAirports;
  std::int32_t AirportsReplaced;  // add-on airports that took the place of stored ones
};

struct RefreshState {
  // Set once at start-up.
  PathText InstallRoot;  // ends with the path separator
  PathText LogPath;
  PathText SceneryRoot;

  AirportLineTable AirportTable;
  std::array<std::uint32_t, kTableEntries> AirportKeyList;  // encoded ICAO ident of each entry
  AirportKeyIndex KeyIndex;  // the way of corrections and replacements into the list
  RefreshCounters Counters;
  std::int32_t ErrorCount;
  std::int32_t StatusCounter;  // paces progress texts; carries over from one refresh to the next

  BinaryInFile CurrentBglFile;  // left open by an abandoned file until the next file starts
  PathText CurrentBglPath;
  std::array<char, kMessageScratchBytes> MessageScratch;
};

extern RefreshState gState;

// Clears the run part at the start of a refresh: ErrorCount, the counters, the table and its keys.
// Only the keys of the entries the last run used can be set, so only they are cleared.
void ResetRun();

// Puts all of it back to what program start has: no BGL file open, no paths, the run part and
// the status pacing cleared.
void ResetRefreshState();

}  // namespace hangarscan
