// Walks every airport record of a generated sample by the published layout of BGL files, with
// reads of its own, not the decoder's: what another reader of the format would find. The pages
// each check rests on are listed in docs/bgl-sample-format.md.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bgl/file_tables.h"
#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "tests/support/test_env.h"
#include "tools/sample_scenery.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// "BGL File Format", File Header: magic number 0x19920201 at 0x00, the header size 0x38 at 0x04,
// the FILETIME at 0x08 and 0x0C, magic number 0x08051803 at 0x10, the section count at 0x14.
constexpr std::uint32_t kMagic = 0x19920201, kHeaderSize = 0x38, kSecondMagic = 0x08051803;
// "BGL file format (FSX airport)": section pointers of 0x14 bytes from 0x38; the section type,
// a field at 0x04, the subsection count at 0x08, the offset of the subsection table at 0x0C and
// the table's size in bytes at 0x10. 0x0003 holds the airport records.
constexpr std::size_t kSectionPointer = 0x14;
constexpr std::uint32_t kAirportSection = 0x0003;
// The subsection pointers of 16 bytes each, their record count at 0x04, the records' offset at
// 0x08 and their size at 0x0C, as the decoder reads them and autower's BglSubsectionPointer
// gives them.
constexpr std::size_t kSubsectionPointer = 16;
// "FS20 BGL File Format", Airport: the record's type at 0x00, its size at 0x02, the counts of
// runways at 0x06, of COMs at 0x07, of starts at 0x08 and of helipads at 0x0B; its child records
// follow, each with its type at 0x00 and its size at 0x02. The fixed part of the record the sample
// writes (0x003C) is 0x38 bytes, as the decoder reads it and autower's BglAirportRecord is.
constexpr std::size_t kFixedPart = 0x38, kChildHeader = 6;
constexpr std::size_t kRunwayCountAt = 0x06, kComCountAt = 0x07, kStartCountAt = 0x08;
constexpr std::size_t kHelipadCountAt = 0x0B;
// Airport.Name (0x0019): the name, a string of recSz - 6 bytes.
constexpr std::uint16_t kName = 0x0019;
// Child records as two open-source readers of the format (flightsimlib and BglReader, see
// docs/bgl-sample-format.md) both read them:
// - start (0x0011), 24 bytes: runway number, designator and type, longitude, latitude, altitude,
//   heading;
// - helipad (0x0026), 36 bytes: surface, type, colour, longitude, latitude, altitude, length,
//   width, heading;
// - apron edge lights (0x0031): 24 bytes, the vertex count at 0x08 and the edge count at 0x0A,
//   then 8 bytes a vertex (longitude, latitude) and 8 an edge (spacing, start and end index).
// As flightsimlib and atools both read them, each a 16-bit count at 0x06 and its entries from
// 0x08: taxiway points (0x001A), 12 bytes a point; parking (0x003D), 36 bytes a spot and 4 an
// airline code, their count in the spot's bits 24 to 31.
// As BglReader and atools both read them, a count at 0x06 likewise: taxiway paths (0x001C), 20
// bytes a path; taxi names (0x001D), 8 bytes a name; blast and boundary fences (0x0038, 0x0039),
// two GUIDs after the count, then 8 bytes a vertex.
// As flightsimlib and autower both read it: DeleteAirport (0x0033), its counts at 0x08 to 0x0A,
// 4 bytes an entry from 0x0C; COM (0x0012), type and frequency after the header, then its name.
constexpr std::uint16_t kStart = 0x0011, kHelipad = 0x0026, kApronEdgeLights = 0x0031;
constexpr std::uint16_t kCom = 0x0012, kDeleteAirport = 0x0033;
constexpr std::size_t kStartFields = 24, kHelipadFields = 36, kEdgeLightsFields = 24;
constexpr std::size_t kEdgeLightsVertex = 8, kEdgeLightsEdge = 8;
constexpr std::size_t kComFields = 12, kDeleteFields = 12;
constexpr std::uint16_t kTaxiwayPoints = 0x001A, kTaxiwayPaths = 0x001C, kTaxiNames = 0x001D;
constexpr std::uint16_t kParking = 0x003D, kBlastFence = 0x0038, kBoundaryFence = 0x0039;
constexpr std::size_t kCountedFields = 8, kFenceFields = 40, kSpotFields = 36;
constexpr std::size_t kPoint = 12, kPath = 20, kTaxiName = 8, kVertex = 8, kAirlineCode = 4;
// The runways, in the layouts the fixture writer gives them (0x0004, and 0x003E with its own
// children after 68 bytes): the readers at hand do not agree on them.
constexpr std::uint16_t kRunway = 0x0004, kRunwayV4 = 0x003E;
constexpr std::size_t kRunwayFields = 52, kRunwayV4Fields = 68;
// A runway's own children, as the fixture writer gives them: blast pads, VASIs and approach
// lights.
constexpr std::size_t kBlastPad = 16, kVasi = 24, kApproachLights = 24;

std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

class LayoutWalk {
 public:
  LayoutWalk(std::string path, Bytes bytes) : path_(std::move(path)), b_(std::move(bytes)) {}

  void File() {
    ASSERT_GE(b_.size(), kHeaderSize) << path_;
    EXPECT_EQ(U32(b_, 0x04), kHeaderSize) << path_;
    EXPECT_EQ(U32(b_, 0x10), kSecondMagic) << path_;
    EXPECT_NE(U32(b_, 0x08) | U32(b_, 0x0C), 0u) << path_ << ": no FILETIME";
    const std::uint32_t sections = U32(b_, 0x14);
    ASSERT_LE(kHeaderSize + sections * kSectionPointer, b_.size()) << path_;
    for (std::uint32_t s = 0; s < sections; ++s)
      Section(kHeaderSize + s * kSectionPointer);
  }

  int records = 0;
  std::size_t largest = 0;  // the largest airport record's size
  int edgeLights = 0;       // apron edge light children

 private:
  void Section(std::size_t at) {
    const std::uint32_t count = U32(b_, at + 0x08), table = U32(b_, at + 0x0C);
    EXPECT_EQ(U32(b_, at + 0x10), count * kSubsectionPointer) << path_ << ": section at " << at;
    ASSERT_LE(std::size_t{table} + count * kSubsectionPointer, b_.size()) << path_;
    if (U32(b_, at) != kAirportSection) return;
    for (std::uint32_t j = 0; j < count; ++j)
      Subsection(table + j * kSubsectionPointer);
  }

  void Subsection(std::size_t at) {
    const std::uint32_t count = U32(b_, at + 4), offset = U32(b_, at + 8), size = U32(b_, at + 12);
    ASSERT_LE(std::size_t{offset} + size, b_.size()) << path_;
    std::size_t record = offset;
    for (std::uint32_t k = 0; k < count; ++k) {
      ASSERT_LE(record + kFixedPart, std::size_t{offset} + size) << path_ << ": record " << k;
      const std::uint32_t recordSize = U32(b_, record + 2);
      ASSERT_GE(recordSize, kFixedPart) << Where(record);
      ASSERT_LE(record + recordSize, std::size_t{offset} + size) << Where(record);
      Airport(record, record + recordSize);
      record += recordSize;
      largest = std::max<std::size_t>(largest, recordSize);
      ++records;
    }
    EXPECT_EQ(record, std::size_t{offset} + size) << path_ << ": the records do not fill it";
  }

  // The children tile the record exactly, each one covers its fields and counted entries, and
  // the fixed part counts its runways, COMs, starts and helipads.
  void Airport(std::size_t record, std::size_t end) {
    std::array<int, 4> counts{};
    for (std::size_t at = record + kFixedPart; at < end;) {
      ASSERT_LE(at + kChildHeader, end) << Where(record);
      const std::uint16_t id = U16(b_, at);
      const std::uint32_t size = U32(b_, at + 2);
      ASSERT_GE(size, kChildHeader) << Where(at);
      ASSERT_LE(at + size, end) << Where(at) << ": past its record";
      Child(id, at, size);
      counts[0] += id == kRunway || id == kRunwayV4;
      counts[1] += id == kCom;
      counts[2] += id == kStart;
      counts[3] += id == kHelipad;
      at += size;
    }
    EXPECT_EQ(b_.at(record + kRunwayCountAt), counts[0]) << Where(record);
    EXPECT_EQ(b_.at(record + kComCountAt), counts[1]) << Where(record);
    EXPECT_EQ(b_.at(record + kStartCountAt), counts[2]) << Where(record);
    EXPECT_EQ(b_.at(record + kHelipadCountAt), counts[3]) << Where(record);
  }

  void Child(std::uint16_t id, std::size_t at, std::uint32_t size) {
    switch (id) {
      case kName:
        // A string: its terminating zero lies inside the record.
        EXPECT_GE(size, kChildHeader + 1) << Where(at);
        EXPECT_EQ(b_.at(at + size - 1), 0) << Where(at) << ": the name runs past its size";
        return;
      case kRunway:
        EXPECT_EQ(size, kRunwayFields) << Where(at);
        return;
      case kTaxiwayPoints:
        return Counted(at, size, kCountedFields, kPoint);
      case kTaxiwayPaths:
        return Counted(at, size, kCountedFields, kPath);
      case kTaxiNames:
        return Counted(at, size, kCountedFields, kTaxiName);
      case kBlastFence:
      case kBoundaryFence:
        return Counted(at, size, kFenceFields, kVertex);
      case kParking:
        return Spots(at, size);
      case kRunwayV4:
        RunwayChildren(at + kRunwayV4Fields, at + size);
        return;
      case kCom:
        EXPECT_GE(size, kComFields) << Where(at);
        return;
      case kHelipad:
        EXPECT_EQ(size, kHelipadFields) << Where(at);
        return;
      case kStart:
        EXPECT_EQ(size, kStartFields) << Where(at);
        return;
      case kApronEdgeLights:
        ++edgeLights;
        ASSERT_GE(size, kEdgeLightsFields) << Where(at);
        EXPECT_EQ(size, kEdgeLightsFields + kEdgeLightsVertex * U16(b_, at + 8) +
                            kEdgeLightsEdge * U16(b_, at + 10))
            << Where(at) << ": not its counted vertices and edges";
        return;
      case kDeleteAirport:
        ASSERT_GE(size, kDeleteFields) << Where(at);
        EXPECT_EQ(size, kDeleteFields + 4 * (b_.at(at + 8) + b_.at(at + 9) + b_.at(at + 10)))
            << Where(at) << ": not its counted entries";
        return;
      default:
        ADD_FAILURE() << Where(at) << ": child record 0x" << std::hex << id
                      << " of no documented layout";
    }
  }

  // A child of a 16-bit count at 0x06, `fields` bytes before its entries of `entry` bytes each.
  void Counted(std::size_t at, std::uint32_t size, std::size_t fields, std::size_t entry) {
    if (size < fields) {
      ADD_FAILURE() << Where(at) << ": no room for its count";
      return;
    }
    EXPECT_EQ(size, fields + entry * U16(b_, at + 6)) << Where(at) << ": not its counted entries";
  }

  void Spots(std::size_t at, std::uint32_t size) {
    ASSERT_GE(size, kCountedFields) << Where(at);
    std::size_t spot = at + kCountedFields;
    for (int i = U16(b_, at + 6); i > 0; --i) {
      if (spot + kSpotFields > at + size) {
        ADD_FAILURE() << Where(at) << ": spots past its size";
        return;
      }
      spot += kSpotFields + kAirlineCode * b_.at(spot + 3);
    }
    EXPECT_EQ(spot, at + size) << Where(at) << ": not its counted spots";
  }

  void RunwayChildren(std::size_t at, std::size_t end) {
    while (at < end) {
      ASSERT_LE(at + kChildHeader, end) << Where(at);
      const std::uint16_t id = U16(b_, at);
      const std::uint32_t size = U32(b_, at + 2);
      const std::size_t expected = id == 0x0007 || id == 0x0008   ? kBlastPad
                                   : id >= 0x000B && id <= 0x000E ? kVasi
                                   : id == 0x000F || id == 0x0010 ? kApproachLights
                                                                  : 0;
      ASSERT_NE(expected, 0u) << Where(at) << ": runway child 0x" << std::hex << id;
      ASSERT_EQ(size, expected) << Where(at);
      at += size;
    }
    EXPECT_EQ(at, end) << Where(at);
  }

  std::string Where(std::size_t at) const { return path_ + " at " + std::to_string(at); }

  std::string path_;
  Bytes b_;
};

// The BGL files of the section-table format below `folder`, with their paths.
std::vector<std::string> SectionTableFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || extension != ".bgl") continue;
    const Bytes bytes = fixture::ReadFileBytes(entry.path().string());
    if (bytes.size() >= 4 && U32(bytes, 0) == kMagic) files.push_back(entry.path().string());
  }
  return files;
}

class SampleLayoutTest : public fixture::CoreTest {};

TEST_F(SampleLayoutTest, EveryAirportRecordHasTheDocumentedLayout) {
  sample::SampleOptions options;
  options.airports = 1200;
  options.airportsPerFile = 150;
  options.otherBglFiles = 6;
  options.otherBglBytes = 2048;
  options.otherFiles = 0;
  options.addOnAirports = 120;
  const sample::SampleScenery scenery = sample::MakeSampleInstallation(dir.Join("sample"), options);
  int records = 0, edgeLights = 0;
  std::size_t largest = 0;
  for (const std::string& path : SectionTableFiles(dir.Join("sample"))) {
    LayoutWalk walk(path, fixture::ReadFileBytes(path));
    walk.File();
    records += walk.records;
    edgeLights += walk.edgeLights;
    largest = std::max(largest, walk.largest);
  }
  // Every walked airport and correction, and those of the files no refresh walks.
  EXPECT_GT(records, scenery.airportStructures);
  // The large airports reach the tens of kilobytes of real ones, within the record buffer of
  // the decoder, whose counters would tell a record taking a heap buffer.
  EXPECT_GT(edgeLights, 0);
  EXPECT_GE(largest, 20000u);
  EXPECT_LE(largest, kFixedPart + kRecordBufferLimit);
}

// The walk fails where another reader would: a child record of a layout it cannot know, and one
// whose entries its size does not cover.
TEST_F(SampleLayoutTest, RefusesWhatAnotherReaderCouldNotRead) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      fixture::OtherSubRecord(0x003A, 0),  // jetways: no layout two readers agree on
      fixture::OtherSubRecord(0x001A, 0),  // taxiway points without a body
      // Two spots counted, one written.
      fixture::Record(kParking, fixture::Bytes().U16(2).Zeros(kSpotFields).Data()),
      // Three vertices and three edges counted, the vertices alone written.
      fixture::Record(kApronEdgeLights,
                      fixture::Bytes().U16(0).U16(3).U16(3).Zeros(12 + 3 * 8).Data()),
      [] {
        fixture::DeleteAirportSubRecord cut;
        cut.runways.resize(2);
        cut.cutTo = 14;
        return fixture::DeleteAirport(cut);
      }(),
  };
  for (const auto& child : bad) {
    fixture::BglFile file;
    fixture::AddAirports(file.AddSection(kAirportSection),
                         {fixture::AirportRecord({}, {fixture::Runway(), child})});
    LayoutWalk walk("fixture", file.Build());
    EXPECT_NONFATAL_FAILURE(walk.File(), "");
  }
}

}  // namespace
}  // namespace hangarscan
