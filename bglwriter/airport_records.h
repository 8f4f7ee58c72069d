// Airport records in the layout of a BGL airport section: the 56-byte fixed part, its counts
// of runways, COMs, starts and helipads taken from the sub-records, followed by runway, COM,
// helipad, start, taxiway, apron edge light, fence, name and other sub-records. Every size can be
// overridden to build the malformed records the decoder must survive. Shared by the tests and the
// sample scenery generator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bglwriter/bgl_writer.h"

namespace hangarscan::fixture {

using ByteList = std::vector<std::uint8_t>;

// The base-38 number of an ident: ' ' is 0, '0'-'9' are 2-11, 'A'-'Z' are 12-37 (any other
// character counts as 1), the first character most significant.
std::uint32_t IdentNumber(std::string_view ident);
// An airport or ILS navaid ident field: the number in bits 31 to 5.
inline std::uint32_t ShiftedIdent(std::string_view ident) {
  return IdentNumber(ident) << 5;
}

// Field values of a position in degrees, as the fixed part stores them.
std::uint32_t LongitudeField(double degrees);
std::uint32_t LatitudeField(double degrees);

struct AirportFixedPart {
  std::uint16_t id = 0x003C;
  std::uint32_t longitude = 402653184;  // 0 degrees
  std::uint32_t latitude = 268435456;   // 0 degrees
  std::int32_t altitude = 0;            // thousandths of a metre
  std::uint32_t ident = ShiftedIdent("KSEA");
  std::optional<std::uint32_t> size;  // overrides 56 + the sub-records' bytes
};

// The fixed part followed by the sub-records, back to back.
ByteList AirportRecord(const AirportFixedPart& fixed, const std::vector<ByteList>& subRecords = {});

struct RunwaySubRecord {
  std::uint16_t surface = 4;
  std::uint8_t primaryNumber = 16;
  std::uint8_t primaryDesignator = 1;
  std::uint8_t secondaryNumber = 34;
  std::uint8_t secondaryDesignator = 2;
  std::uint32_t primaryIls = 0;  // raw base-38 (IdentNumber), 0 for none
  std::uint32_t secondaryIls = 0;
  float length = 3627.6f;
  std::size_t furtherBytes = 16;      // runway data after the length
  std::optional<std::uint32_t> size;  // overrides 36 + furtherBytes
};
ByteList Runway(const RunwaySubRecord& runway = {});

// A runway as the Prepar3D v4 SDK writes it (id 0x003E): the fields of Runway() (with the
// default furtherBytes, the 52 bytes of the older record), a 16-byte material id, then the
// runway's own sub-records. `runway.size` overrides 36 + furtherBytes + 16 + the nested bytes.
ByteList RunwayV4(const RunwaySubRecord& runway = {}, const std::vector<ByteList>& nested = {});

// A runway's own sub-records, with the sizes the SDK gives them.
ByteList BlastPad(bool primaryEnd = true);        // 0x0007 / 0x0008
ByteList Vasi(std::uint16_t id = 0x000B);         // 0x000B to 0x000E, left and right of each end
ByteList ApproachLights(bool primaryEnd = true);  // 0x000F / 0x0010

ByteList Com(std::uint16_t type, std::uint32_t hertz, std::string_view name = "");
// The airport's name (0x0019): the text and its terminating zero, then zeros up to `size` bytes
// in all when that is more.
ByteList AirportName(std::string_view name, std::size_t size = 0);
// A helipad (0x0026), 36 bytes: its fields are zeros.
ByteList Helipad();

// A start position (0x0011), 24 bytes.
struct StartSubRecord {
  std::uint8_t runwayNumber = 16;
  std::uint8_t designatorAndType = 0x10;  // the designator in bits 0 to 3, the type above
  std::uint32_t longitude = 402653184;
  std::uint32_t latitude = 268435456;
  std::int32_t altitude = 0;  // thousandths of a metre
  float heading = 0.0f;
};
ByteList Start(const StartSubRecord& start = {});

// Apron edge lights (0x0031): flags, the counts of vertices and edges, colour, brightness and
// the highest altitude they are drawn from, then the vertices (longitude and latitude fields)
// and the edges (light spacing in metres, the indices of their two vertices).
struct EdgeLight {
  float spacing = 60.0f;
  std::uint16_t start = 0;
  std::uint16_t end = 1;
};
struct ApronEdgeLightsSubRecord {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vertices;
  std::vector<EdgeLight> edges;
  std::uint32_t color = 0xFF0000FF;
  float brightness = 1.0f;
  float maxAltitude = 1000.0f;
  std::optional<std::uint32_t> size;  // overrides 24 + 8 a vertex + 8 an edge
};
ByteList ApronEdgeLights(const ApronEdgeLightsSubRecord& lights);

// The taxiway network: each record a 16-bit count and its entries.
struct TaxiwayPoint {
  std::uint8_t type = 1;  // normal, hold short...
  std::uint8_t orientation = 0;
  std::uint32_t longitude = 402653184;
  std::uint32_t latitude = 268435456;
};
// 0x001A: 12 bytes a point: type, orientation, 2 unused bytes, longitude, latitude.
ByteList TaxiwayPoints(const std::vector<TaxiwayPoint>& points);

struct TaxiwayParking {
  std::uint32_t flags = 0;  // name in bits 0-5, pushback 6-7, type 8-11, number 12-23
  float radius = 18.0f;
  float heading = 0.0f;
  std::uint32_t longitude = 402653184;
  std::uint32_t latitude = 268435456;
  std::vector<std::string> airlineCodes;  // up to 4 characters each
};
// 0x003D: 36 bytes a spot (flags with the airline code count in bits 24-31, radius, heading,
// four tee offsets, longitude, latitude), then 4 bytes an airline code.
ByteList TaxiwayParkings(const std::vector<TaxiwayParking>& spots);

struct TaxiwayPath {
  std::uint16_t start = 0;
  std::uint16_t end = 1;  // 12 bits; a runway path's designator above them
  std::uint8_t type = 1;  // 1 taxi, 2 runway, 3 parking (the sample's values)
  std::uint8_t nameIndex = 0;
  std::uint8_t surface = 1;
  float width = 20.0f;
};
// 0x001C: 20 bytes a path: start, end, type, name index, edge flags, surface, width, weight
// limit and 4 unused bytes.
ByteList TaxiwayPaths(const std::vector<TaxiwayPath>& paths);

// 0x001D: 8 bytes a name, zero padded.
ByteList TaxiNames(const std::vector<std::string>& names);

// A blast (0x0038) or boundary (0x0039) fence: the vertex count, instance and profile GUIDs,
// then 8 bytes a vertex (longitude, latitude).
ByteList Fence(bool blast, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& vertices);
// A sub-record of an id the decoder skips, with a body of `bodyBytes` zeros.
ByteList OtherSubRecord(std::uint16_t id, std::size_t bodyBytes,
                        std::optional<std::uint32_t> size = std::nullopt);

// A DeleteAirport sub-record (0x0033) as airport design tools write it into an add-on airport:
// the flags, the counts of the single runways, starts and frequencies to delete and an unused
// byte, then those entries, 4 bytes each.
namespace delete_flags {
inline constexpr std::uint16_t kApproaches = 0x0001;
inline constexpr std::uint16_t kApronLights = 0x0002;
inline constexpr std::uint16_t kAprons = 0x0004;
inline constexpr std::uint16_t kFrequencies = 0x0008;
inline constexpr std::uint16_t kHelipads = 0x0010;
inline constexpr std::uint16_t kRunways = 0x0020;
inline constexpr std::uint16_t kStarts = 0x0040;
inline constexpr std::uint16_t kTaxiways = 0x0080;
inline constexpr std::uint16_t kBlastFences = 0x0100;
inline constexpr std::uint16_t kBoundaryFences = 0x0200;
inline constexpr std::uint16_t kControlTowers = 0x0400;
inline constexpr std::uint16_t kJetways = 0x0800;
inline constexpr std::uint16_t kAll = 0x0FFF;
}  // namespace delete_flags

struct DeletedRunway {
  std::uint8_t surface = 4;
  std::uint8_t primaryNumber = 16;
  std::uint8_t secondaryNumber = 34;
  std::uint8_t designators = 0;  // the primary end's in the low 4 bits, the secondary's above
};
struct DeletedStart {
  std::uint8_t runwayNumber = 16;
  std::uint8_t designator = 0;
  std::uint8_t type = 1;  // runway, water, helipad
};
struct DeletedFrequency {
  std::uint8_t type = 6;  // as a COM's type
  std::uint32_t hertz = 119900000;
};

struct DeleteAirportSubRecord {
  std::uint16_t flags = delete_flags::kAll;
  std::vector<DeletedRunway> runways;
  std::vector<DeletedStart> starts;
  std::vector<DeletedFrequency> frequencies;
  // Cuts the sub-record to this many bytes, its size field saying so: 6 leaves the header alone.
  std::optional<std::size_t> cutTo;
};
ByteList DeleteAirport(const DeleteAirportSubRecord& record = {});

// An airport correction: a record with neither runway nor helipad. Only a record with bytes
// after its fixed part is read, so by default it carries one sub-record the decoder skips.
ByteList CorrectionRecord(const AirportFixedPart& fixed,
                          const std::vector<ByteList>& subRecords = {OtherSubRecord(0x0019, 20)});

// One subsection of an airport section holding the records back to back.
Subsection& AddAirports(Section& section, const std::vector<ByteList>& records);

}  // namespace hangarscan::fixture
