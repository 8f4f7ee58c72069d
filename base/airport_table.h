// The airport table's lines, their keys and the key index kept in step: appending a line,
// replacing the lines of an airport, and dropping the entries of lines taken out.
//
// A line taken out leaves an empty entry, with its key, until the entries are compacted: when
// every entry is in use, and once after the walk. Between the two, lines are found through the
// key index, never by their place; lines 0 to AirportsStored - 1 are the table's lines in order
// only after a compaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/refresh_state.h"

namespace hangarscan {

// Appends the line as the table's next entry, with its key. Compacts first when every entry is
// in use. AirportsStored is the caller's to count.
void AppendAirportLine(RefreshState& state, std::string_view line, std::uint32_t key);

// Puts the line in place of the first line of the key's airport (the upper 27 bits of the key),
// which takes the key, and takes the airport's other lines out of the table. The number of lines
// taken out; none, changing nothing, when the table holds no line of the airport.
// AirportsStored is the caller's to count.
std::optional<int> ReplaceAirportLines(RefreshState& state, std::string_view line,
                                       std::uint32_t key);

// Takes every line stored so far into the key index.
void CatchUpKeyIndex(RefreshState& state);

// Drops the entries of the lines taken out, the keys following their lines: afterwards lines 0
// to AirportsStored - 1 are the table's lines in order, then the spare one if any. The key index
// takes the lines in again when next asked.
void CompactAirportTable(RefreshState& state);

}  // namespace hangarscan
