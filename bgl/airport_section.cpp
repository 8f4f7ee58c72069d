#include "bgl/airport_section.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/refresh_state.h"
#include "base/text.h"
#include "bgl/airport_correction.h"
#include "bgl/bgl_file.h"
#include "bgl/byte_reader.h"
#include "bgl/com_fragment.h"
#include "bgl/delete_airport.h"
#include "bgl/ident_codec.h"
#include "bgl/record_buffer.h"
#include "bgl/runway_fragment.h"
#include "bgl/sub_records.h"
#include "env/run_log.h"

namespace hangarscan {
namespace {

// Every read of a remainder is bounded by its data, so the buffer needs no slack after it and is
// never cleared: each record's read overwrites exactly the bytes its walk looks at.
std::array<std::uint8_t, kRecordBufferLimit> gRecordBuffer;
AirportWork gAirport;

enum class Remainder { Walked, Bypassed, Abandon };

// A sub-record must cover the fields its handler reads.
std::size_t FieldsBytes(std::uint16_t id) {
  switch (id) {
    case kRunwaySubRecordId:
    case kRunwayV4SubRecordId:
      return kRunwayFieldsBytes;
    case kComSubRecordId:
      return kComFieldsBytes;
    default:
      return kSubRecordHeaderBytes;
  }
}

// Checked before anything is rendered, so a bypassed airport leaves no count behind.
std::optional<SubRecordFault> FindBadSubRecord(std::span<const std::uint8_t> data) {
  return WalkSubRecords(data, FieldsBytes, [](std::span<const std::uint8_t>) { return Flow::GoOn; })
      .Fault;
}

void ReportBadSubRecord(const SubRecordFault& fault, std::size_t dataSize) {
  ReportError("Error bad sub-record - bypassing airport, see log file", "Error !",
              "%s %s: id 0x%04x size %u at offset %zu of %zu\n",
              "Error bad sub-record - bypassing airport", gAirport.IdentText.data(),
              static_cast<unsigned>(fault.Id), static_cast<unsigned>(fault.Size), fault.Offset,
              dataSize);
}

Flow HandleSubRecord(std::span<const std::uint8_t> subRecord) {
  switch (U16At(subRecord, 0)) {
    case kRunwaySubRecordId:
    case kRunwayV4SubRecordId:
      return AppendRunwayFragment(subRecord, gAirport);
    case kComSubRecordId:
      return AppendComFragment(subRecord, gAirport.cComData);
    case kHelipadSubRecordId:
      ++gAirport.HelipadCount;
      return Flow::GoOn;
    case kDeleteAirportSubRecordId:
      gAirport.DeletesAirport = gAirport.DeletesAirport || DeletesAllRunways(subRecord);
      return Flow::GoOn;
    default:
      return Flow::GoOn;
  }
}

void ReportRecordBufferRefused(std::size_t) {
  ReportError("Error cNEWBufferRecordAirport allocation failed - bypassing BGL see log file",
              "Error !", "%s\n", "Error cNEWBufferRecordAirport allocation failed - bypassing BGL");
}

// The heap buffer of an oversized remainder lives until its walk ends.
Remainder ReadAndWalkRemainder(std::size_t count) {
  RecordBuffer buffer(gRecordBuffer);
  const auto data = buffer.Take(count, "Runway section", ReportRecordBufferRefused);
  if (!data) return Remainder::Abandon;
  if (buffer.OnHeap()) ++gState.Counters.MemoryExtensions;
  if (!CheckedRead("Runway section", *data)) return Remainder::Abandon;
  if (const auto fault = FindBadSubRecord(*data)) {
    ReportBadSubRecord(*fault, data->size());
    return Remainder::Bypassed;
  }
  return WalkSubRecords(*data, FieldsBytes, HandleSubRecord).Outcome == Flow::GoOn
             ? Remainder::Walked
             : Remainder::Abandon;
}

Flow StoreAirport(BglAirportSlot& slot) {
  RefreshCounters& counters = gState.Counters;
  if (gAirport.RunwayCount == 0 && gAirport.HelipadCount == 1) ++counters.HelipadOnlyAirports;
  ++counters.AirportStructures;
  if (gAirport.RunwayCount == 0) ++counters.AirportsWithoutRunway;
  gAirport.cComData.CopyTo(slot.ComText);
  gAirport.cRunwayData.CopyTo(slot.RunwayText);
  slot.IlsPending = gAirport.IlsFlag == 1 ? 1 : 0;
  slot.ReplacesAirport = gAirport.DeletesAirport;
  if (++gBgl.iAirpNmbr <= kMaxAirportSlotsInUse) return Flow::GoOn;
  ReportError("ERROR ! iAirpNmbr > 800 - bypassing BGL see Log File !", "Error!", "%s\n",
              "ERROR ! iAirpNmbr > 800 - bypassing BGL");
  return Flow::Abandon;
}

Flow StoreOrCorrect(BglAirportSlot& slot) {
  if (gAirport.RunwayCount > 0 || gAirport.HelipadCount > 0) return StoreAirport(slot);
  const CorrectionOutcome outcome = ApplyAirportCorrection(slot, TextOf(gAirport.IdentText));
  return outcome == CorrectionOutcome::Abandon ? Flow::Abandon : Flow::GoOn;
}

// Decodes the record at `recordAt`, the file being positioned there, and moves `recordAt` to
// the next record of the subsection.
Flow DecodeAirportRecord(std::uint64_t& recordAt) {
  BglAirportSlot& slot = gAirportSlots[gBgl.iAirpNmbr];
  if (!CheckedRead("airport section", slot.FixedRecord)) return Flow::Abandon;
  if (U16At(slot.FixedRecord, kFixedRecordIdAt) != kAirportRecordId) {
    ReportError("ERROR ! not a fixed airport record !!! bypassing this BGL See log file", "Error !",
                "%s\n", "ERROR ! not a fixed airport record !!! - bypassing this BGL");
    return Flow::Abandon;
  }
  gAirport.Reset();
  const std::uint32_t size = U32At(slot.FixedRecord, kFixedRecordSizeAt);
  const auto uiTotalSizeToRead = static_cast<std::int32_t>(size - kFixedRecordBytes);

  const std::uint32_t identField = AirportIdentField(slot);
  if (!DecodeICAONAME(gAirport.IdentText, identField)) {
    ReportError("Error DecodeICAONAME return FALSE - bypassing airport, see log file", "Error !",
                "%s 0x%08x\n", "Error DecodeICAONAME return FALSE - bypassing airport",
                static_cast<unsigned>(identField));
    if (uiTotalSizeToRead <= 0) {
      recordAt += kFixedRecordBytes;
      return Flow::GoOn;
    }
    recordAt += size;
    return SeekBgl(recordAt, "airport section") ? Flow::GoOn : Flow::Abandon;
  }
  if (uiTotalSizeToRead <= 0) {
    ReportError("Error uiTotalSizeToRead < 0 - bypassing airport, see log file", "Error !", "%s\n",
                "Error Error uiTotalSizeToRead < 0 - bypassing airport");
    recordAt += kFixedRecordBytes;
    return Flow::GoOn;
  }

  WritePositionKey(slot.PositionKey, U32At(slot.FixedRecord, kFixedLongitudeAt),
                   U32At(slot.FixedRecord, kFixedLatitudeAt));
  gAirport.Altitude = AirportAltitudeField(slot);
  recordAt += size;
  switch (ReadAndWalkRemainder(static_cast<std::size_t>(uiTotalSizeToRead))) {
    case Remainder::Walked:
      return StoreOrCorrect(slot);
    case Remainder::Bypassed:
      return Flow::GoOn;
    case Remainder::Abandon:
      break;
  }
  return Flow::Abandon;
}

Flow ReadSubsection(const SubSecPtr& subsection) {
  if (subsection.RecordCount == 0) return Flow::GoOn;
  if (!SeekBgl(subsection.FileOffset, "airport section")) return Flow::Abandon;
  std::uint64_t recordAt = subsection.FileOffset;
  for (std::uint32_t k = 0; k < subsection.RecordCount; ++k) {
    if (DecodeAirportRecord(recordAt) == Flow::Abandon) return Flow::Abandon;
  }
  return Flow::GoOn;
}

}  // namespace

void WritePositionKey(std::array<char, kPositionKeyBytes>& key, std::uint32_t longitudeField,
                      std::uint32_t latitudeField) {
  // 15/2^25 and 45/2^27 are exact in double; the steps run in this order, in double precision.
  constexpr double kLongitudeUnit = 15.0 / 33554432.0;
  constexpr double kLatitudeUnit = 45.0 / 134217728.0;
  const double longitude =
      ((static_cast<double>(longitudeField) * kLongitudeUnit) - 180.0 + 300.0) * 1000.0;
  const double latitude =
      ((90.0 - static_cast<double>(latitudeField) * kLatitudeUnit) + 300.0) * 1000.0;
  // Any 32-bit field gives a value well inside the int range, so the truncation is defined.
  const NumberText longitudeText(static_cast<int>(longitude), 6);
  const NumberText latitudeText(static_cast<int>(latitude), 6);
  // "%06i%06i"; at most 24 characters for any field, well inside the key.
  const std::string_view lon = longitudeText.view();
  const std::string_view lat = latitudeText.view();
  *std::copy(lat.begin(), lat.end(), std::copy(lon.begin(), lon.end(), key.begin())) = '\0';
}

Flow ReadAirportSection(int sectionIndex) {
  ClearSlotTexts(gAirportSlots[gBgl.iAirpNmbr]);
  return ForEachSubsection(sectionIndex, "&SubSecPtr[A]", ReadSubsection);
}

}  // namespace hangarscan
