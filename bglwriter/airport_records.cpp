#include "bglwriter/airport_records.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hangarscan::fixture {
namespace {

constexpr std::uint16_t kRunwayId = 0x0004;
constexpr std::uint16_t kRunwayV4Id = 0x003E;
constexpr std::uint16_t kComId = 0x0012;
constexpr std::uint16_t kHelipadId = 0x0026;
constexpr std::uint16_t kDeleteAirportId = 0x0033;
constexpr std::uint16_t kNameId = 0x0019;
constexpr std::uint16_t kStartId = 0x0011;
constexpr std::uint16_t kApronEdgeLightsId = 0x0031;
constexpr std::uint16_t kTaxiwayPointsId = 0x001A;
constexpr std::uint16_t kTaxiwayPathsId = 0x001C;
constexpr std::uint16_t kTaxiNamesId = 0x001D;
constexpr std::uint16_t kTaxiwayParkingsId = 0x003D;
constexpr std::uint16_t kBlastFenceId = 0x0038;
constexpr std::uint16_t kBoundaryFenceId = 0x0039;
constexpr std::size_t kFixedPartBytes = 56;
constexpr std::size_t kMaterialIdBytes = 16;
constexpr std::size_t kSubRecordHeaderBytes = 6;

std::uint32_t DigitValue(char c) {
  if (c == ' ') return 0;
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 2;
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A') + 12;
  return 1;
}

}  // namespace

std::uint32_t IdentNumber(std::string_view ident) {
  std::uint32_t number = 0;
  for (char c : ident)
    number = number * 38 + DigitValue(c);
  return number;
}

std::uint32_t LongitudeField(double degrees) {
  return static_cast<std::uint32_t>(std::llround((degrees + 180.0) * 33554432.0 / 15.0));
}

std::uint32_t LatitudeField(double degrees) {
  return static_cast<std::uint32_t>(std::llround((90.0 - degrees) * 134217728.0 / 45.0));
}

namespace {

// The fixed part's counts of runways, COMs, starts, approaches, aprons and helipads, in order.
std::array<std::uint8_t, 6> SubRecordCounts(const std::vector<ByteList>& subRecords) {
  std::array<std::uint8_t, 6> counts{};
  for (const ByteList& subRecord : subRecords) {
    if (subRecord.size() < 2) continue;
    const auto id = static_cast<std::uint16_t>(subRecord[0] | subRecord[1] << 8);
    if (id == kRunwayId || id == kRunwayV4Id) ++counts[0];
    if (id == kComId) ++counts[1];
    if (id == kStartId) ++counts[2];
    if (id == kHelipadId) ++counts[5];
  }
  return counts;
}

}  // namespace

ByteList AirportRecord(const AirportFixedPart& fixed, const std::vector<ByteList>& subRecords) {
  Bytes body;
  for (const ByteList& subRecord : subRecords)
    body.Raw(subRecord);
  const auto size = static_cast<std::uint32_t>(kFixedPartBytes + body.Size());
  Bytes record;
  record.U16(fixed.id).U32(fixed.size.value_or(size));
  for (const std::uint8_t count : SubRecordCounts(subRecords))
    record.U8(count);
  record.U32(fixed.longitude).U32(fixed.latitude).I32(fixed.altitude).Zeros(16);
  record.U32(fixed.ident).Zeros(12).Raw(body.Data());
  return record.Take();
}

namespace {

Bytes RunwayFields(const RunwaySubRecord& runway) {
  Bytes body;
  body.U16(runway.surface).U8(runway.primaryNumber).U8(runway.primaryDesignator);
  body.U8(runway.secondaryNumber).U8(runway.secondaryDesignator);
  body.U32(runway.primaryIls).U32(runway.secondaryIls).Zeros(12).F32(runway.length);
  body.Zeros(runway.furtherBytes);
  return body;
}

}  // namespace

ByteList Runway(const RunwaySubRecord& runway) {
  return Record(kRunwayId, RunwayFields(runway).Data(), runway.size);
}

ByteList RunwayV4(const RunwaySubRecord& runway, const std::vector<ByteList>& nested) {
  Bytes body = RunwayFields(runway);
  for (std::uint8_t i = 0; i < kMaterialIdBytes; ++i)
    body.U8(static_cast<std::uint8_t>(0xA0 + i));  // a GUID: no zeros to hide a misread
  for (const ByteList& subRecord : nested)
    body.Raw(subRecord);
  return Record(kRunwayV4Id, body.Data(), runway.size);
}

ByteList BlastPad(bool primaryEnd) {
  // surface, length, width
  return Record(primaryEnd ? 0x0007 : 0x0008, Bytes().U16(4).F32(60.0f).F32(45.0f).Data());
}

ByteList Vasi(std::uint16_t id) {
  // type, bias x, bias z, spacing, pitch
  return Record(id, Bytes().U16(2).F32(-20.0f).F32(150.0f).F32(20.0f).F32(3.0f).Data());
}

ByteList ApproachLights(bool primaryEnd) {
  // system and flags, strobe count, then room for the SDK's further light data
  return Record(primaryEnd ? 0x000F : 0x0010, Bytes().U16(0x0101).U8(21).Zeros(15).Data());
}

ByteList Com(std::uint16_t type, std::uint32_t hertz, std::string_view name) {
  Bytes body;
  body.U16(type).U32(hertz);
  if (!name.empty()) body.CString(name);
  return Record(kComId, body.Data());
}

ByteList AirportName(std::string_view name, std::size_t size) {
  Bytes body;
  body.CString(name);
  if (size > body.Size() + kSubRecordHeaderBytes)
    body.Zeros(size - body.Size() - kSubRecordHeaderBytes);
  return Record(kNameId, body.Data());
}

ByteList Helipad() {
  return Record(kHelipadId, Bytes().Zeros(30).Data());
}

ByteList Start(const StartSubRecord& start) {
  Bytes body;
  body.U8(start.runwayNumber).U8(start.designatorAndType);
  body.U32(start.longitude).U32(start.latitude).I32(start.altitude).F32(start.heading);
  return Record(kStartId, body.Data());
}

ByteList ApronEdgeLights(const ApronEdgeLightsSubRecord& lights) {
  Bytes body;
  body.U16(0).U16(static_cast<std::uint16_t>(lights.vertices.size()));
  body.U16(static_cast<std::uint16_t>(lights.edges.size()));
  body.U32(lights.color).F32(lights.brightness).F32(lights.maxAltitude);
  for (const auto& [longitude, latitude] : lights.vertices)
    body.U32(longitude).U32(latitude);
  for (const EdgeLight& edge : lights.edges)
    body.F32(edge.spacing).U16(edge.start).U16(edge.end);
  return Record(kApronEdgeLightsId, body.Data(), lights.size);
}

namespace {

// Up to `width` characters of `text`, zero padded to `width`.
void Padded(Bytes& body, std::string_view text, std::size_t width) {
  const std::size_t used = std::min(text.size(), width);
  for (std::size_t i = 0; i < used; ++i)
    body.U8(static_cast<std::uint8_t>(text[i]));
  body.Zeros(width - used);
}

Bytes Counted(std::size_t count) {
  Bytes body;
  body.U16(static_cast<std::uint16_t>(count));
  return body;
}

}  // namespace

ByteList TaxiwayPoints(const std::vector<TaxiwayPoint>& points) {
  Bytes body = Counted(points.size());
  for (const TaxiwayPoint& point : points)
    body.U8(point.type).U8(point.orientation).U16(0).U32(point.longitude).U32(point.latitude);
  return Record(kTaxiwayPointsId, body.Data());
}

ByteList TaxiwayParkings(const std::vector<TaxiwayParking>& spots) {
  Bytes body = Counted(spots.size());
  for (const TaxiwayParking& spot : spots) {
    const auto codes = static_cast<std::uint32_t>(spot.airlineCodes.size());
    body.U32((spot.flags & 0x00FFFFFF) | codes << 24).F32(spot.radius).F32(spot.heading);
    body.Zeros(16).U32(spot.longitude).U32(spot.latitude);
    for (const std::string& code : spot.airlineCodes)
      Padded(body, code, 4);
  }
  return Record(kTaxiwayParkingsId, body.Data());
}

ByteList TaxiwayPaths(const std::vector<TaxiwayPath>& paths) {
  Bytes body = Counted(paths.size());
  for (const TaxiwayPath& path : paths) {
    body.U16(path.start).U16(path.end).U8(path.type).U8(path.nameIndex).U8(0).U8(path.surface);
    body.F32(path.width).Zeros(8);
  }
  return Record(kTaxiwayPathsId, body.Data());
}

ByteList TaxiNames(const std::vector<std::string>& names) {
  Bytes body = Counted(names.size());
  for (const std::string& name : names)
    Padded(body, name, 8);
  return Record(kTaxiNamesId, body.Data());
}

ByteList Fence(bool blast, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& vertices) {
  Bytes body = Counted(vertices.size());
  for (std::uint8_t i = 0; i < 32; ++i)
    body.U8(static_cast<std::uint8_t>(0xB0 + i));  // the instance and profile GUIDs
  for (const auto& [longitude, latitude] : vertices)
    body.U32(longitude).U32(latitude);
  return Record(blast ? kBlastFenceId : kBoundaryFenceId, body.Data());
}

ByteList DeleteAirport(const DeleteAirportSubRecord& record) {
  Bytes body;
  body.U16(record.flags);
  body.U8(static_cast<std::uint8_t>(record.runways.size()));
  body.U8(static_cast<std::uint8_t>(record.starts.size()));
  body.U8(static_cast<std::uint8_t>(record.frequencies.size())).U8(0);
  for (const DeletedRunway& runway : record.runways) {
    body.U8(runway.surface).U8(runway.primaryNumber).U8(runway.secondaryNumber);
    body.U8(runway.designators);
  }
  for (const DeletedStart& start : record.starts)
    body.U8(start.runwayNumber).U8(start.designator).U8(start.type).U8(0);
  for (const DeletedFrequency& frequency : record.frequencies)
    body.U32(static_cast<std::uint32_t>(frequency.type) << 28 | (frequency.hertz & 0x0FFFFFFF));
  ByteList bytes = Record(kDeleteAirportId, body.Data());
  if (record.cutTo && *record.cutTo < bytes.size()) {
    bytes.resize(*record.cutTo);
    Bytes size;
    size.U32(static_cast<std::uint32_t>(bytes.size()));
    std::copy(size.Data().begin(), size.Data().end(), bytes.begin() + 2);
  }
  return bytes;
}

ByteList OtherSubRecord(std::uint16_t id, std::size_t bodyBytes,
                        std::optional<std::uint32_t> size) {
  return Record(id, ByteList(bodyBytes, 0), size);
}

ByteList CorrectionRecord(const AirportFixedPart& fixed, const std::vector<ByteList>& subRecords) {
  return AirportRecord(fixed, subRecords);
}

Subsection& AddAirports(Section& section, const std::vector<ByteList>& records) {
  Bytes data;
  for (const ByteList& record : records)
    data.Raw(record);
  return section.Add(static_cast<std::uint32_t>(records.size()), data.Take());
}

}  // namespace hangarscan::fixture
