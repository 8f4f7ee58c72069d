// The record line: one airport's line of the airport table and of the database file, joined from
// its name-list entry and the texts of its airport slot, and its insertion into the table.
#pragma once

#include <cstdint>
#include <string_view>

#include "bgl/flow.h"
#include "bgl/staged_file.h"

namespace hangarscan {

class BglDecoder;

// Longest ident, name and country put into a line; longer texts are cut.
inline constexpr std::size_t kLineIdentLength = 4;
inline constexpr std::size_t kLineNameLength = 25;
inline constexpr std::size_t kLineCountryLength = 25;

// What the name-list pass hands over for one ICAO entry. The texts are not empty and the slot
// does not hold a correction.
struct ResolvedAirport {
  int slotIndex;  // the matched airport slot of the decoder's file
  std::string_view ident;
  std::string_view name;
  std::string_view country;
  std::uint32_t encodedIdent;  // as the name-list entry holds it
};

// Composes the airport's line and stores it, or, for a file decoded ahead, stages it. GoOn when
// the line was stored or refused with its own report; Abandon when the table was already full, or
// the staged file declined: the current file is to be abandoned.
Flow InsertRecordLine(BglDecoder& decoder, const ResolvedAirport& airport);

// Appends the line to the airport table; the line of an airport that replaces the one of its
// ident takes the place of that one's lines instead, when the table holds any. Abandon when the
// table was already full.
Flow StoreRecordLine(BglDecoder& decoder, const ComposedLine& line);

}  // namespace hangarscan
