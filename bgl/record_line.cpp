#include "bgl/record_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "bgl/airport_slots.h"
#include "bgl/bgl_decoder.h"
#include "bgl/position.h"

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

LineFields FieldsOf(const BglAirportSlot& slot, const ResolvedAirport& airport) {
  return {{TextOf(slot.positionKey), airport.ident.substr(0, kLineIdentLength),
           airport.name.substr(0, kLineNameLength), airport.country.substr(0, kLineCountryLength),
           TextOf(slot.comText), TextOf(slot.runwayText)}};
}

void ReportTableFull(Reporter& report, int stored) {
  std::array<char, 512> text;
  FormatText(
      text.data(), text.size(),
      "ERROR. Absolute maximum of database airport reached (>%i)\r\n\r\nThe Database will be "
      "created but not with all your airports.\r\nHow did you manage to have such an "
      "enormous amount ?\r\n Maybe it's time to clean a bit ?",
      stored);
  report.Error(TextOf(text), "Error!", "%s\n", text.data());
}

void PaceStatus(BglDecoder& d, int stored) {
  if (!d.Pacer().Tick()) return;
  std::array<char, 100> text;
  FormatText(text.data(), text.size(), "Status: utility running, %i airports found so far", stored);
  d.Report().Status(TextOf(text));
}

void TellStored(BglDecoder& d, LineChange change, int i, const ComposedLine& line) {
  d.Report().TheHost().OnAirportLine({change, i, d.Source(), line.encodedIdent, line.ident,
                                      line.name, line.position.latitude, line.position.longitude});
}

// An airport that deletes the one of its ident loaded before takes the place of its first line,
// and its other lines leave the table. Never refused for a full table: it adds no line. False
// when the table holds no line of the airport.
bool ReplaceStoredAirport(BglDecoder& d, const ComposedLine& line) {
  if (!line.replacesAirport) return false;
  AirportTables& tables = d.Tables();
  const std::optional<int> removed = ReplaceAirportLines(tables, line.text, line.encodedIdent);
  if (!removed) return false;
  RefreshCounters& counters = tables.counters;
  counters.airportsStored -= *removed;
  ++counters.airportsReplaced;
  counters.maxLineLength = std::max(counters.maxLineLength, static_cast<int>(line.text.size()));
  TellStored(d, LineChange::Replaced, tables.keyIndex.First(line.encodedIdent), line);
  PaceStatus(d, counters.airportsStored);
  return true;
}

}  // namespace

Flow InsertRecordLine(BglDecoder& d, const ResolvedAirport& airport) {
  const BglAirportSlot& slot = d.File().airportSlots[airport.slotIndex];
  const LineFields fields = FieldsOf(slot, airport);
  if (static_cast<int>(fields.Length()) > kMaxRecordLineLength) {
    d.Report().Error("Error TestLenghtOfResult> 999 -  See Log file", "Error!", "%s%.*s\n",
                     "Error TestLenghtOfResult> 999 - bypassing airport",
                     static_cast<int>(d.Path().size()), d.Path().data());
    return Flow::GoOn;
  }
  std::array<char, kMaxRecordLineLength> text;
  const ComposedLine line{fields.WriteTo(text), airport.ident,        airport.name,
                          airport.encodedIdent, slot.replacesAirport, PositionOf(slot)};
  if (StagedFile* staged = d.Staged()) return staged->Add(line) ? Flow::GoOn : Flow::Abandon;
  return StoreRecordLine(d, line);
}

Flow StoreRecordLine(BglDecoder& d, const ComposedLine& line) {
  if (ReplaceStoredAirport(d, line)) return Flow::GoOn;
  AirportTables& tables = d.Tables();
  RefreshCounters& counters = tables.counters;
  // The spare slot after the last counted one takes the line that finds the table full.
  const int i = counters.airportsStored;
  AppendAirportLine(tables, line.text, line.encodedIdent);
  counters.maxLineLength = std::max(counters.maxLineLength, static_cast<int>(line.text.size()));
  if (i >= kTableLines) {
    ReportTableFull(d.Report(), i);
    return Flow::Abandon;
  }
  counters.airportsStored = i + 1;
  TellStored(d, LineChange::Stored, tables.airportTable.Size() - 1, line);
  PaceStatus(d, counters.airportsStored);
  return Flow::GoOn;
}

}  // namespace hangarscan
