#include "bgl/record_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/airport_table.h"
#include "base/refresh_state.h"
#include "base/text.h"
#include "bgl/airport_slots.h"
#include "env/run_log.h"
#include "platform/platform.h"

namespace hangarscan {
namespace {

// The fields of "%s%s;%s;%s;%s%s\n", in order; the separators are written between them.
struct LineFields {
  std::array<std::string_view, 6> text;

  std::size_t Length() const {
    std::size_t length = 4;  // three ';' and the line feed
    for (std::string_view field : text)
      length += field.size();
    return length;
  }

  // Joins the fields in `line`, which has room for Length() characters; answers the line.
  std::string_view WriteTo(std::array<char, kMaxRecordLineLength>& line) const {
    char* out = line.data();
    auto put = [&out](std::string_view piece) {
      std::memcpy(out, piece.data(), piece.size());
      out += piece.size();
    };
    put(text[0]);
    put(text[1]);
    put(";");
    put(text[2]);
    put(";");
    put(text[3]);
    put(";");
    put(text[4]);
    put(text[5]);
    put("\n");
    return {line.data(), static_cast<std::size_t>(out - line.data())};
  }
};

LineFields FieldsOf(const ResolvedAirport& airport) {
  const BglAirportSlot& slot = gAirportSlots[airport.SlotIndex];
  return {{TextOf(slot.PositionKey), airport.Ident.substr(0, kLineIdentLength),
           airport.Name.substr(0, kLineNameLength), airport.Country.substr(0, kLineCountryLength),
           TextOf(slot.ComText), TextOf(slot.RunwayText)}};
}

void ReportTableFull(int stored) {
  std::array<char, 512> text;
  FormatText(
      text.data(), text.size(),
      "ERROR. Absolute maximum of database airport reached (>%i)\r\n\r\nThe Database will be "
      "created but not with all your airports.\r\nHow did you manage to have such an "
      "enormous amount ?\r\n Maybe it's time to clean a bit ?",
      stored);
  ReportError(TextOf(text), "Error!", "%s\n", text.data());
}

// One progress text in every kStatusPace insertions since the program started.
void PaceStatus(int stored) {
  if (gState.StatusCounter == 0) {
    std::array<char, 100> text;
    FormatText(text.data(), text.size(), "Status: utility running, %i airports found so far",
               stored);
    ThePlatform().SetStatusText(TextOf(text));
  }
  if (++gState.StatusCounter >= kStatusPace) gState.StatusCounter = 0;
}

// An airport that deletes the one of its ident loaded before takes the place of its first line,
// and its other lines leave the table. Never refused for a full table: it adds no line. False
// when the table holds no line of the airport.
bool ReplaceStoredAirport(const ResolvedAirport& airport, std::string_view line) {
  if (!gAirportSlots[airport.SlotIndex].ReplacesAirport) return false;
  const std::optional<int> removed = ReplaceAirportLines(gState, line, airport.EncodedIdent);
  if (!removed) return false;
  RefreshCounters& counters = gState.Counters;
  counters.AirportsStored -= *removed;
  ++counters.AirportsReplaced;
  counters.MaxLineLength = std::max(counters.MaxLineLength, static_cast<int>(line.size()));
  PaceStatus(counters.AirportsStored);
  return true;
}

}  // namespace

Flow InsertRecordLine(const ResolvedAirport& airport) {
  const LineFields fields = FieldsOf(airport);
  const auto TestLenghtOfResult = static_cast<int>(fields.Length());
  if (TestLenghtOfResult > kMaxRecordLineLength) {
    ReportError("Error TestLenghtOfResult> 999 -  See Log file", "Error!", "%s%s\n",
                "Error TestLenghtOfResult> 999 - bypassing airport", gState.CurrentBglPath.data());
    return Flow::GoOn;
  }
  std::array<char, kMaxRecordLineLength> line;
  const std::string_view text = fields.WriteTo(line);
  if (ReplaceStoredAirport(airport, text)) return Flow::GoOn;
  RefreshCounters& counters = gState.Counters;
  // The spare slot after the last counted one takes the line that finds the table full.
  const int i = counters.AirportsStored;
  AppendAirportLine(gState, text, airport.EncodedIdent);
  counters.MaxLineLength = std::max(counters.MaxLineLength, TestLenghtOfResult);
  if (i >= kTableLines) {
    ReportTableFull(i);
    return Flow::Abandon;
  }
  counters.AirportsStored = i + 1;
  PaceStatus(counters.AirportsStored);
  return Flow::GoOn;
}

}  // namespace hangarscan
