#include "tools/sample_scenery.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "bglwriter/name_list_records.h"
#include "bglwriter/navaid_records.h"
#include "tools/sample_expectation.h"
#include "tools/sample_random.h"
#include "tools/sample_tables.h"

namespace hangarscan::sample {
namespace {

namespace fs = std::filesystem;
using fixture::ByteList;

constexpr int kMaxAirportsPerFile = 790;
constexpr int kMaxAddOnFilesPerFolder = 10;
// Stock airports that appear twice in the scenery folder when there are add-ons to replace them.
constexpr std::size_t kTwiceAirports = 12;
constexpr std::size_t kSubRecordHeader = 6;
// Below the decoder's 802 fragments a file, whatever the airports' runways ask for.
constexpr int kMaxIlsPerFile = 700;

std::string FileName(const char* format, int number) {
  std::array<char, 32> name;
  std::snprintf(name.data(), name.size(), format, number);
  return name.data();
}

std::string Capitalised(std::string word) {
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::string PlaceName(Random& random) {
  std::string name;
  for (int i = random.Between(2, 4); i > 0; --i)
    name += random.Pick(kSyllables);
  return Capitalised(name);
}

std::string Ident(Random& random, const Region& region) {
  const int length = random.Percent(5) ? 3 : random.Percent(1) ? 5 : 4;
  std::string ident(1, region.identLetters[static_cast<std::size_t>(
                           random.Below(static_cast<int>(region.identLetters.size())))]);
  while (static_cast<int>(ident.size()) < length) {
    ident += random.Percent(85) ? static_cast<char>('A' + random.Below(26))
                                : static_cast<char>('0' + random.Below(10));
  }
  return ident;
}

// The sub-records of one airport and the COM and runway texts they render to, in record order.
struct AirportParts {
  std::vector<ByteList> subRecords;
  std::string comText;
  std::string runwayFragments;
  int runways = 0;
  int helipads = 0;
  bool deletesRunways = false;  // a DeleteAirport record deletes all runways of the ident
  std::size_t nameBytes = 0;    // the size of the name sub-record, at least its text's
};

// How an airport file was compiled: by the older tools, or by the Prepar3D v4 SDK (runways of
// id 0x003E carrying their own sub-records, DeleteAirport records and a section of its own).
enum class Compiler { Classic, Sdk };

struct Part {
  ByteList bytes;
  std::string com;
  std::string runway;
};

// The ILS navaids of one airport file: each has an ident of its own, so each serves exactly the
// runway end that names it.
struct FileIls {
  std::set<std::string> idents;
  std::vector<ByteList> records;
};

// A new ILS for a runway end marked `digit`; returns its raw ident field and adds the text that
// stands in the runway fragment after the substitution.
std::uint32_t AddIls(Random& random, FileIls& ils, char digit, std::string& text) {
  std::string ident;
  do {
    ident = "I";
    for (int i = random.Between(2, 3); i > 0; --i)
      ident += static_cast<char>('A' + random.Below(26));
  } while (!ils.idents.insert(ident).second);
  const std::uint32_t kilohertz = 108100 + 50 * static_cast<std::uint32_t>(random.Below(78));
  const int variation = random.Between(-15, 15);
  const int heading = random.Between(0, 359);
  ils.records.push_back(fixture::Ils(ident, kilohertz * 1000, static_cast<float>(variation),
                                     static_cast<float>(heading)));
  text += IlsText(digit, ident, kilohertz, variation, heading);
  return fixture::IdentNumber(ident);
}

// Some of the blast pads, VASIs and approach lights of an SDK runway.
std::vector<ByteList> RunwayNest(Random& random) {
  std::vector<ByteList> nest;
  for (const bool primary : {true, false}) {
    if (random.Percent(40)) nest.push_back(fixture::BlastPad(primary));
    if (random.Percent(60)) nest.push_back(fixture::Vasi(primary ? 0x000B : 0x000D));
    if (random.Percent(60)) nest.push_back(fixture::ApproachLights(primary));
  }
  return nest;
}

Part RunwayPart(Random& random, FileIls& ils, int ilsPercent, Compiler compiler) {
  fixture::RunwaySubRecord runway;
  runway.surface = random.Pick(kSurfaces);
  runway.primaryNumber = static_cast<std::uint8_t>(random.Between(1, 36));
  runway.secondaryNumber = static_cast<std::uint8_t>((runway.primaryNumber + 17) % 36 + 1);
  const int pair = random.Below(10);  // none, L and R, or C at both ends
  runway.primaryDesignator = static_cast<std::uint8_t>(pair < 7 ? 0 : pair < 9 ? 1 : 3);
  runway.secondaryDesignator = static_cast<std::uint8_t>(pair < 7 ? 0 : pair < 9 ? 2 : 3);
  const int length = random.Between(400, 4200);
  runway.length = static_cast<float>(length);
  std::string ilsText;
  for (const char digit : {'1', '2'}) {
    if (!random.Percent(ilsPercent) || static_cast<int>(ils.records.size()) >= kMaxIlsPerFile)
      continue;
    (digit == '1' ? runway.primaryIls : runway.secondaryIls) = AddIls(random, ils, digit, ilsText);
  }
  std::string text = RunwayText(runway, length, ilsText);
  // The SDK writes every runway in its new record, but an edited airport keeps some old ones.
  if (compiler == Compiler::Sdk && random.Percent(85))
    return {fixture::RunwayV4(runway, RunwayNest(random)), "", std::move(text)};
  return {fixture::Runway(runway), "", std::move(text)};
}

// Frequencies on the 25 kHz raster: exact as floats, so they print as their kilohertz.
Part ComPart(Random& random) {
  const auto type = static_cast<std::uint16_t>(random.Between(1, 15));
  const std::uint32_t kilohertz = 118000 + 25 * static_cast<std::uint32_t>(random.Below(760));
  return {fixture::Com(type, kilohertz * 1000, random.Pick(kComNames)), ComText(type, kilohertz),
          ""};
}

// A DeleteAirport record as airport design tools write them into every airport: most delete
// everything of the ident, some all but its approaches, a few single runways, starts and
// frequencies, but not all runways.
ByteList DeleteRecord(Random& random, bool& deletesRunways) {
  namespace flags = fixture::delete_flags;
  fixture::DeleteAirportSubRecord record;
  const int roll = random.Below(100);
  if (roll < 80) {
    record.flags = flags::kAll;
  } else if (roll < 92) {
    record.flags = flags::kAll & ~flags::kApproaches;
  } else {
    record.flags = flags::kApronLights | flags::kAprons | flags::kFrequencies | flags::kTaxiways;
    record.runways.resize(static_cast<std::size_t>(random.Between(1, 2)));
    for (fixture::DeletedRunway& runway : record.runways) {
      runway.primaryNumber = static_cast<std::uint8_t>(random.Between(1, 18));
      runway.secondaryNumber = static_cast<std::uint8_t>(runway.primaryNumber + 18);
    }
    record.starts.resize(static_cast<std::size_t>(random.Between(0, 2)));
    record.frequencies.resize(static_cast<std::size_t>(random.Between(0, 3)));
  }
  deletesRunways = (record.flags & flags::kRunways) != 0;
  return fixture::DeleteAirport(record);
}

bool IsDeleteRecord(const ByteList& subRecord) {
  return subRecord.size() >= 2 && subRecord[0] == 0x33 && subRecord[1] == 0x00;
}

// Airports of the SDK carry a DeleteAirport record; left out of the file without deleteRecords,
// the rest of the airport and of the random numbers kept.
AirportParts MakeParts(Random& random, std::size_t extraBytes, FileIls& ils, int ilsPercent,
                       Compiler compiler, bool deleteRecords) {
  const int roll = random.Below(100);
  const int runways = roll < 10 ? 0 : roll < 65 ? 1 : roll < 90 ? 2 : roll < 97 ? 3 : 4;
  const int helipads = runways == 0 ? (random.Percent(80) ? 1 : 2) : (random.Percent(10) ? 1 : 0);
  std::vector<Part> parts;
  for (int i = 0; i < runways; ++i)
    parts.push_back(RunwayPart(random, ils, ilsPercent, compiler));
  for (int i = random.Between(0, 5); i > 0; --i)
    parts.push_back(ComPart(random));
  for (int i = 0; i < helipads; ++i)
    parts.push_back({fixture::Helipad(), "", ""});
  bool deletesRunways = false;
  if (compiler == Compiler::Sdk) parts.push_back({DeleteRecord(random, deletesRunways), "", ""});
  // The extra bytes go to the airport's name (MakeAirport writes it). They were once cut into
  // pieces of sub-records of their own: the pieces' draws and empty parts stay, so that every
  // other number of the sample stays as it was.
  std::size_t nameBytes = 0;
  for (std::size_t left = extraBytes; left >= kSubRecordHeader;) {
    const std::size_t piece = std::min(left, std::size_t{120} + random.Below(200));
    random.Next();
    parts.emplace_back();
    nameBytes += piece;
    left -= piece;
  }
  random.Shuffle(parts);
  AirportParts result{{}, {}, {}, runways, helipads, deleteRecords && deletesRunways, nameBytes};
  for (Part& part : parts) {
    if (part.bytes.empty() || (!deleteRecords && IsDeleteRecord(part.bytes))) continue;
    result.subRecords.push_back(std::move(part.bytes));
    result.comText += part.com;
    result.runwayFragments += part.runway;
  }
  return result;
}

// Real airports carry their ground layout beside what a refresh reads: a start at each runway
// end, a taxiway network with parking, apron edge lights and fences, all growing with the
// airport to some 40 KB a record at the largest. Drawn from `random` of the airport's own, so the
// rest of the sample stays as it was; the largest record stays below 50,000 bytes, the decoder's
// own record buffer.
struct GroundSize {
  int points[2];
  int spots[2];
  int names[2];
  int fences[2];
  int edgeLights[2];
};
// By runway count: none, one, two, three or more.
constexpr GroundSize kGroundSizes[4] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{4, 20}, {2, 8}, {1, 3}, {0, 0}, {8, 40}},
    {{40, 120}, {10, 50}, {3, 10}, {0, 2}, {60, 300}},
    {{150, 350}, {60, 180}, {8, 26}, {2, 5}, {300, 900}},
};

std::uint32_t Near(Random& random, std::uint32_t field) {
  return field + static_cast<std::uint32_t>(random.Between(-20000, 20000));
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Vertices(
    Random& random, const fixture::AirportFixedPart& fixed, int count) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vertices;
  vertices.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    vertices.emplace_back(Near(random, fixed.longitude), Near(random, fixed.latitude));
  return vertices;
}

void AddStarts(Random& random, const fixture::AirportFixedPart& fixed, const ByteList& runway,
               std::vector<ByteList>& subRecords) {
  constexpr std::uint8_t kRunwayStart = 1 << 4;
  // The runway's numbers and designators, as fixture::Runway() writes them.
  for (const std::size_t at : {std::size_t{8}, std::size_t{10}}) {
    fixture::StartSubRecord start;
    start.runwayNumber = runway[at];
    start.designatorAndType = static_cast<std::uint8_t>(runway[at + 1] | kRunwayStart);
    start.longitude = Near(random, fixed.longitude);
    start.latitude = Near(random, fixed.latitude);
    start.altitude = fixed.altitude;
    start.heading = static_cast<float>(runway[at] * 10 % 360);
    subRecords.push_back(fixture::Start(start));
  }
}

std::vector<fixture::TaxiwayParking> Spots(Random& random, const fixture::AirportFixedPart& fixed,
                                           int count) {
  std::vector<fixture::TaxiwayParking> spots(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < spots.size(); ++i) {
    fixture::TaxiwayParking& spot = spots[i];
    spot.flags = static_cast<std::uint32_t>(random.Between(1, 11)) |
                 static_cast<std::uint32_t>(random.Between(1, 10)) << 8 |
                 static_cast<std::uint32_t>(i + 1) << 12;
    spot.radius = static_cast<float>(random.Between(10, 40));
    spot.heading = static_cast<float>(random.Between(0, 359));
    spot.longitude = Near(random, fixed.longitude);
    spot.latitude = Near(random, fixed.latitude);
    for (int codes = random.Between(0, 3); codes > 0; --codes)
      spot.airlineCodes.push_back(random.Pick(kAirlineCodes));
  }
  return spots;
}

// A chain through the points, named by the taxi names, and a path to each parking spot.
std::vector<fixture::TaxiwayPath> Paths(Random& random, int points, int spots, int names) {
  constexpr std::uint8_t kTaxi = 1, kParking = 3;
  std::vector<fixture::TaxiwayPath> paths;
  paths.reserve(static_cast<std::size_t>(points + spots));
  for (int i = 1; i < points; ++i) {
    paths.push_back({static_cast<std::uint16_t>(i - 1), static_cast<std::uint16_t>(i), kTaxi,
                     static_cast<std::uint8_t>(random.Below(names)), 1, 23.0f});
  }
  for (int i = 0; i < spots; ++i) {
    paths.push_back({static_cast<std::uint16_t>(random.Below(points)),
                     static_cast<std::uint16_t>(i), kParking, 0, 1, 15.0f});
  }
  return paths;
}

void AddTaxiways(Random& random, const fixture::AirportFixedPart& fixed, const GroundSize& size,
                 std::vector<ByteList>& subRecords) {
  const int points = random.Between(size.points[0], size.points[1]);
  const int spots = random.Between(size.spots[0], size.spots[1]);
  const int names = random.Between(size.names[0], size.names[1]);
  std::vector<fixture::TaxiwayPoint> network(static_cast<std::size_t>(points));
  for (fixture::TaxiwayPoint& point : network) {
    point.longitude = Near(random, fixed.longitude);
    point.latitude = Near(random, fixed.latitude);
  }
  std::vector<std::string> taxiNames;
  for (int i = 0; i < names; ++i)
    taxiNames.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26));
  subRecords.push_back(fixture::TaxiwayPoints(network));
  subRecords.push_back(fixture::TaxiwayParkings(Spots(random, fixed, spots)));
  subRecords.push_back(fixture::TaxiNames(taxiNames));
  subRecords.push_back(fixture::TaxiwayPaths(Paths(random, points, spots, names)));
}

ByteList EdgeLights(Random& random, const fixture::AirportFixedPart& fixed, int vertices) {
  fixture::ApronEdgeLightsSubRecord lights;
  lights.vertices = Vertices(random, fixed, vertices);
  lights.edges.reserve(static_cast<std::size_t>(vertices));
  for (int i = 0; i < vertices; ++i) {
    lights.edges.push_back(
        {60.0f, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>((i + 1) % vertices)});
  }
  return fixture::ApronEdgeLights(lights);
}

void AddGroundLayout(Random& random, const fixture::AirportFixedPart& fixed, int runways,
                     std::vector<ByteList>& subRecords) {
  const std::size_t count = subRecords.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ByteList& subRecord = subRecords[i];
    if (subRecord[1] == 0 && (subRecord[0] == 0x04 || subRecord[0] == 0x3E))
      AddStarts(random, fixed, ByteList(subRecord.begin(), subRecord.begin() + 12), subRecords);
  }
  const GroundSize& size = kGroundSizes[std::min(runways, 3)];
  if (size.points[1] == 0 || (runways == 1 && !random.Percent(30))) return;
  AddTaxiways(random, fixed, size, subRecords);
  subRecords.push_back(
      EdgeLights(random, fixed, random.Between(size.edgeLights[0], size.edgeLights[1])));
  for (int i = random.Between(size.fences[0], size.fences[1]); i > 0; --i)
    subRecords.push_back(
        fixture::Fence(i % 2 == 0, Vertices(random, fixed, random.Between(8, 40))));
}

struct SampleAirport {
  std::string ident;
  std::string name;  // empty: the city stands in for it
  std::string city;
  std::string country;
  bool hasEntry = true;         // named in the file's name list
  bool nameOutside = false;     // its empty name comes from an index past the list
  bool countryOutside = false;  // its country index is past the list: no line
  fixture::AirportFixedPart fixed;
  int runways = 0;
  bool replaces = false;  // it deletes the airport of its ident loaded before
  ByteList record;
  std::string line;  // the record line it gives; empty when it gives none
};

class Generator {
 public:
  Generator(const SampleOptions& options, SampleScenery& result)
      : options_(options), result_(&result), random_(options.seed) {}

  void Run(const fs::path& folder);

 private:
  SampleAirport MakeAirport(const Region& region, std::string ident, FileIls& ils,
                            Compiler compiler);
  WalkedFile WriteAirportFile(const fs::path& path, const Region& region, int count,
                              Compiler compiler = Compiler::Classic,
                              const std::vector<std::string>* idents = nullptr);
  WalkedFile WriteTwiceFile(const fs::path& path);
  std::string AddOnIdent(const Region& region);
  WalkedFile WriteCorrectionFile(const fs::path& path, const Region& region,
                                 const std::vector<SampleAirport>& targets, int count);
  std::vector<WalkedFile> WriteAddOns(const fs::path& folder, const fs::path& p3d);
  void WriteAddOnFolder(const fs::path& folder, const fs::path& inside, int index,
                        std::vector<WalkedFile>& walked);
  void WriteUnwalkedAirports(const fs::path& folder, int index);
  void WriteText(const fs::path& path, const std::string& text);
  SampleAirport MakeCorrection(const Region& region, const std::vector<SampleAirport>& targets,
                               std::set<std::string>& inFile, Correction& correction);
  std::string NewIdent(const Region& region);
  void WriteOtherBglFile(const fs::path& path, int index);
  void WriteOtherFile(const fs::path& path);
  void Write(const fs::path& path, const ByteList& bytes);
  void WriteBgl(const fs::path& path, fixture::BglFile& file);
  void CopyFile(const fs::path& file, const fs::path& folder);

  const SampleOptions& options_;
  SampleScenery* result_;  // elsewhere while files no refresh walks are made
  Random random_;
  std::set<std::string> allIdents_;
  // Per region: the airports with a line and a runway, which corrections may seek.
  std::vector<std::vector<SampleAirport>> targets_ =
      std::vector<std::vector<SampleAirport>>(kRegions.size());
  // Stock idents add-on airports take, each once: per region, and those that appear twice.
  std::vector<std::vector<std::string>> stockToReplace_;
  std::vector<std::string> twiceToReplace_;
  std::set<std::string> replaced_;
  std::uint64_t bglFiles_ = 0;  // written so far, for their stamps
};

// An ident no airport of the sample has yet.
std::string Generator::NewIdent(const Region& region) {
  std::string ident;
  do {
    ident = Ident(random_, region);
  } while (!allIdents_.insert(ident).second);
  return ident;
}

SampleAirport Generator::MakeAirport(const Region& region, std::string ident, FileIls& ils,
                                     Compiler compiler) {
  SampleAirport airport;
  airport.ident = std::move(ident);
  airport.city = PlaceName(random_);
  airport.country = random_.Pick(region.countries);
  const AirportParts parts = MakeParts(random_, options_.extraBytesPerAirport, ils,
                                       options_.ilsPercent, compiler, options_.deleteRecords);
  airport.runways = parts.runways;
  airport.replaces = parts.deletesRunways;
  airport.name = parts.runways == 0 ? airport.city + " Heliport"
                                    : airport.city + " " + random_.Pick(kAirportKinds);
  if (random_.Percent(3)) {
    airport.name.clear();
    airport.nameOutside = random_.Percent(50);
  }
  airport.hasEntry = !random_.Percent(2);
  airport.countryOutside = random_.Percent(1);

  fixture::AirportFixedPart& fixed = airport.fixed;
  fixed.ident = fixture::ShiftedIdent(airport.ident);
  fixed.longitude = fixture::LongitudeField(random_.Degrees(region.west, region.east));
  fixed.latitude = fixture::LatitudeField(random_.Degrees(region.south, region.north));
  fixed.altitude = random_.Between(-40000, 3500000);
  std::vector<ByteList> subRecords{fixture::AirportName(airport.name, parts.nameBytes)};
  subRecords.insert(subRecords.end(), parts.subRecords.begin(), parts.subRecords.end());
  Random ground(options_.seed ^ std::uint64_t{fixture::IdentNumber(airport.ident)} << 16);
  AddGroundLayout(ground, fixed, parts.runways, subRecords);
  airport.record = fixture::AirportRecord(fixed, subRecords);

  ++result_->airportStructures;
  result_->runwaysFound += parts.runways;
  result_->comsFound +=
      static_cast<int>(std::count(parts.comText.begin(), parts.comText.end(), '~'));
  if (parts.runways == 0) ++result_->airportsWithoutRunway;
  if (parts.runways == 0 && parts.helipads == 1) ++result_->helipadOnlyAirports;
  if (!airport.hasEntry || airport.countryOutside) return airport;

  const std::string& shownName = airport.name.empty() ? airport.city : airport.name;
  airport.line =
      RecordLine(fixed, airport.ident, shownName, airport.country, parts.comText,
                 parts.runways > 0 ? parts.runwayFragments : std::optional<std::string>());
  return airport;
}

// Position of `value` in `list`, added at the end when missing.
std::uint16_t IndexIn(std::vector<std::string>& list, const std::string& value) {
  const auto found = std::find(list.begin(), list.end(), value);
  if (found == list.end()) list.push_back(value);
  return static_cast<std::uint16_t>(std::find(list.begin(), list.end(), value) - list.begin());
}

ByteList NameList(const std::vector<const SampleAirport*>& airports) {
  fixture::NameListContent content;
  for (const SampleAirport* airport : airports) {
    fixture::IcaoEntry entry;
    entry.ident = fixture::ShiftedIdent(airport->ident);
    entry.countryIndex =
        airport->countryOutside
            ? std::uint8_t{255}
            : static_cast<std::uint8_t>(IndexIn(content.countries.names, airport->country));
    entry.cityIndex = IndexIn(content.cities.names, airport->city);
    entry.airportNameIndex = airport->nameOutside
                                 ? std::uint16_t{65535}
                                 : IndexIn(content.airportNames.names, airport->name);
    content.entries.push_back(entry);
  }
  return fixture::NameListRecord(content);
}

// Contiguous, non-empty pieces (fewer when there are fewer items).
template <typename T>
std::vector<std::vector<T>> Split(const std::vector<T>& items, int pieces) {
  std::vector<std::vector<T>> result;
  const std::size_t count = std::min(items.size(), static_cast<std::size_t>(pieces));
  for (std::size_t i = 0, begin = 0; i < count; ++i) {
    const std::size_t end = items.size() * (i + 1) / count;
    result.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(begin),
                        items.begin() + static_cast<std::ptrdiff_t>(end));
    begin = end;
  }
  return result;
}

// VORs and NDBs the ILS reader passes over, shuffled in with the file's ILS records.
void AddNavaids(fixture::Section& section, Random& random, const Region& region,
                std::vector<ByteList> records) {
  for (int i = random.Between(1, 6); i > 0; --i) {
    const std::uint8_t type = random.Pick(kNavaidTypes);
    fixture::Bytes navaid;
    navaid.U16(0x0013).U32(40).U8(type).Zeros(13);
    navaid.U32(108000000 + 50000 * static_cast<std::uint32_t>(random.Below(200))).Zeros(4);
    navaid.F32(static_cast<float>(random.Between(0, 359)));
    navaid.U32(fixture::ShiftedIdent(Ident(random, region).substr(0, 3))).Zeros(4);
    records.push_back(navaid.Take());
  }
  random.Shuffle(records);
  for (const auto& inSubsection : Split(records, random.Between(1, 2)))
    fixture::AddNavaids(section, inSubsection);
}

// Airports in one to three airport sections, and their names in one name-list section, of one
// or two subsections each. `named` receives the airports of the name list in its order.
void AddAirportsAndNames(fixture::BglFile& file, Random& random,
                         const std::vector<SampleAirport>& airports,
                         std::vector<const SampleAirport*>& named) {
  for (const auto& inSection : Split(airports, random.Between(1, 3))) {
    fixture::Section& section = file.AddSection(kSectionAirport);
    for (const auto& inSubsection : Split(inSection, random.Between(1, 2))) {
      std::vector<ByteList> records;
      for (const SampleAirport& airport : inSubsection)
        records.push_back(airport.record);
      fixture::AddAirports(section, records);
    }
  }
  for (const SampleAirport& airport : airports) {
    if (airport.hasEntry) named.push_back(&airport);
  }
  random.Shuffle(named);
  if (named.empty()) return;
  fixture::Section& section = file.AddSection(kSectionNameList);
  for (const auto& inSubsection : Split(named, random.Between(1, 2)))
    fixture::AddNameList(section, NameList(inSubsection));
}

// The airports, their name lists, a navaid section with the ILS of their runways, and sometimes
// a section of a type the decoder skips, all listed in a shuffled order.
// `idents`, when given, are the airports' idents, one airport each, and the airports are no
// correction's targets.
WalkedFile Generator::WriteAirportFile(const fs::path& path, const Region& region, int count,
                                       Compiler compiler, const std::vector<std::string>* idents) {
  std::vector<SampleAirport> airports;
  FileIls ils;
  if (idents != nullptr) count = static_cast<int>(idents->size());
  while (static_cast<int>(airports.size()) < count) {
    std::string ident = idents != nullptr           ? (*idents)[airports.size()]
                        : compiler == Compiler::Sdk ? AddOnIdent(region)
                                                    : NewIdent(region);
    airports.push_back(MakeAirport(region, std::move(ident), ils, compiler));
  }
  result_->ilsFound += static_cast<int>(ils.records.size());
  fixture::BglFile file;
  std::vector<const SampleAirport*> named;
  AddAirportsAndNames(file, random_, airports, named);
  WalkedFile walked;
  for (const SampleAirport* airport : named) {
    if (airport->line.empty()) continue;
    walked.lines.push_back(airport->line);
    walked.idents.push_back(airport->ident);
    walked.replaces.push_back(airport->replaces);
  }
  AddNavaids(file.AddSection(kSectionNavaid), random_, region, std::move(ils.records));
  if (random_.Percent(30)) file.AddSection(kSectionTerrain).Add(1, ByteList(512, 0x5A));
  if (compiler == Compiler::Sdk) file.AddSection(kSectionSdk).Add(2, ByteList(96, 0xA5));
  random_.Shuffle(file.Sections());
  WriteBgl(path, file);
  // Only the scenery folder's airports are sought by its correction files.
  if (compiler == Compiler::Sdk || idents != nullptr) return walked;
  std::vector<SampleAirport>& targets = targets_[static_cast<std::size_t>(&region - &kRegions[0])];
  for (SampleAirport& airport : airports) {
    if (!airport.line.empty() && airport.runways > 0) targets.push_back(std::move(airport));
  }
  return walked;
}

// A few of the stock airports again, compiled apart, as Prepar3D's own scenery holds some
// airports twice.
WalkedFile Generator::WriteTwiceFile(const fs::path& path) {
  std::vector<std::string> idents;
  for (std::size_t i = 0; i < 2 * kTwiceAirports && idents.size() < kTwiceAirports; ++i) {
    const std::vector<SampleAirport>& targets = targets_[i % kRegions.size()];
    if (targets.empty()) continue;
    const std::string& ident = random_.Pick(targets).ident;
    if (std::find(idents.begin(), idents.end(), ident) == idents.end()) idents.push_back(ident);
  }
  twiceToReplace_ = idents;
  random_.Shuffle(twiceToReplace_);
  return WriteAirportFile(path, kRegions.back(), 0, Compiler::Classic, &idents);
}

// Now and then the ident of a stock airport, which the add-on airport replaces, a quarter of
// them among those that appear twice; each goes to one add-on airport. Else an ident of its own.
std::string Generator::AddOnIdent(const Region& region) {
  if (random_.Percent(options_.addOnReplacePercent)) {
    if (stockToReplace_.empty()) {
      for (const std::vector<SampleAirport>& targets : targets_) {
        std::vector<std::string>& idents = stockToReplace_.emplace_back();
        for (const SampleAirport& airport : targets)
          idents.push_back(airport.ident);
        random_.Shuffle(idents);
      }
    }
    std::vector<std::string>& pool =
        !twiceToReplace_.empty() && random_.Percent(25)
            ? twiceToReplace_
            : stockToReplace_[static_cast<std::size_t>(&region - &kRegions[0])];
    while (!pool.empty()) {
      std::string ident = std::move(pool.back());
      pool.pop_back();
      if (replaced_.insert(ident).second) return ident;
    }
  }
  return NewIdent(region);
}

// A correction of one of the targets, its position moved a little and its altitude often
// changed, or of an airport no file has.
SampleAirport Generator::MakeCorrection(const Region& region,
                                        const std::vector<SampleAirport>& targets,
                                        std::set<std::string>& inFile, Correction& correction) {
  SampleAirport airport;
  airport.city = PlaceName(random_);
  airport.country = random_.Pick(region.countries);
  airport.name = airport.city + " " + random_.Pick(kAirportKinds);
  fixture::AirportFixedPart& fixed = airport.fixed;
  const bool misses = targets.empty() || random_.Percent(options_.missedCorrectionPercent);
  if (misses) {
    airport.ident = NewIdent(region);
    fixed.longitude = fixture::LongitudeField(random_.Degrees(region.west, region.east));
    fixed.latitude = fixture::LatitudeField(random_.Degrees(region.south, region.north));
    fixed.altitude = random_.Between(-40000, 3500000);
  } else {
    const SampleAirport& target = random_.Pick(targets);
    airport.ident = target.ident;
    fixed.longitude = target.fixed.longitude + static_cast<std::uint32_t>(random_.Below(4000));
    fixed.latitude = target.fixed.latitude + static_cast<std::uint32_t>(random_.Below(4000));
    fixed.altitude = random_.Percent(30) ? target.fixed.altitude
                                         : target.fixed.altitude + random_.Between(-90000, 90000);
  }
  if (!inFile.insert(airport.ident).second) return {};
  fixed.ident = fixture::ShiftedIdent(airport.ident);
  airport.record = fixture::CorrectionRecord(fixed, {fixture::AirportName(airport.name)});
  correction = {airport.ident, PositionKey(fixed.longitude, fixed.latitude), fixed.altitude / 100};
  return airport;
}

// Corrections of the region's airports, named in the file's name list as such files name them.
WalkedFile Generator::WriteCorrectionFile(const fs::path& path, const Region& region,
                                          const std::vector<SampleAirport>& targets, int count) {
  std::vector<SampleAirport> corrections;
  std::set<std::string> inFile;
  WalkedFile walked;
  for (int i = 0; i < count; ++i) {
    Correction correction;
    SampleAirport airport = MakeCorrection(region, targets, inFile, correction);
    if (airport.ident.empty()) continue;  // the same airport twice in one file
    corrections.push_back(std::move(airport));
    walked.corrections.push_back(correction);
  }
  fixture::BglFile file;
  std::vector<const SampleAirport*> named;
  AddAirportsAndNames(file, random_, corrections, named);
  random_.Shuffle(file.Sections());
  WriteBgl(path, file);
  return walked;
}

// Terrain-like data the decoder passes over in one to three sections; every other file has a
// navaid section too, whose ILS no runway names.
void Generator::WriteOtherBglFile(const fs::path& path, int index) {
  std::size_t bytes = options_.otherBglBytes;
  if (options_.otherBglMaxBytes > bytes) {
    // Mostly small, a few large: the seventh power of an even spread.
    const double spread = static_cast<double>(random_.Below(1024)) / 1024.0;
    double weight = 1.0;
    for (int i = 0; i < 7; ++i)
      weight *= spread;
    bytes +=
        static_cast<std::size_t>(weight * static_cast<double>(options_.otherBglMaxBytes - bytes));
  }
  fixture::BglFile file;
  const int sections = random_.Between(1, 3);
  for (int i = 0; i < sections; ++i) {
    fixture::Section& section = file.AddSection(random_.Pick(kTerrainTypes));
    const std::size_t share = bytes / static_cast<std::size_t>(sections);
    for (const std::size_t part : {share / 4, share - share / 4})
      section.Add(1, ByteList(part, static_cast<std::uint8_t>(0x40 + i)));
  }
  if (index % 2 == 1) {
    FileIls unnamed;
    std::string text;
    for (int i = random_.Below(3); i > 0; --i)
      AddIls(random_, unnamed, '1', text);
    result_->ilsFound += static_cast<int>(unnamed.records.size());
    AddNavaids(file.AddSection(kSectionNavaid), random_, kRegions[0], std::move(unnamed.records));
  }
  random_.Shuffle(file.Sections());
  WriteBgl(path, file);
}

// An add-on scenery folder: an airport file compiled by the SDK; in some, an old-format BGL file
// of visual scenery (no airport, no report) and an airport design editor's altitude correction
// of a scenery folder airport, named "_ALT" as that editor names them. The names list the
// airport file before the correction file, as the walk finds them.
// `folder` is the one walked, its files are in its sub-folder `inside` (or in itself).
void Generator::WriteAddOnFolder(const fs::path& folder, const fs::path& inside, int index,
                                 std::vector<WalkedFile>& walked) {
  const std::size_t r = static_cast<std::size_t>(index) % kRegions.size();
  const fs::path scenery = folder / inside;
  // ADE_P3D_000.bgl, then ADE_P3D_000_1.bgl and on: in listing order.
  const int files = (options_.addOnAirports + kMaxAirportsPerFile - 1) / kMaxAirportsPerFile;
  for (int f = 0; f < files; ++f) {
    const std::string airportName = FileName("ADE_P3D_%03d", index) +
                                    (f == 0 ? std::string() : "_" + std::to_string(f)) + ".bgl";
    const int count = options_.addOnAirports * (f + 1) / files - options_.addOnAirports * f / files;
    walked.push_back(WriteAirportFile(scenery / airportName, kRegions[r], count, Compiler::Sdk));
    walked.back().name = airportName;
    ++result_->addOnAirportFiles;
  }
  if (index % 2 == 0) {
    ByteList objects(static_cast<std::size_t>(random_.Between(2048, 8192)));
    for (std::uint8_t& byte : objects)
      byte = static_cast<std::uint8_t>(random_.Next());
    Write(scenery / FileName("OBJ%03d.BGL", index), fixture::OldFormatBgl(objects));
    ++result_->oldFormatFiles;
  }
  if (index % 3 != 2) {
    const std::string altName = FileName("ZADE%03d_ALT.bgl", index);
    walked.push_back(WriteCorrectionFile(scenery / altName, kRegions[r], targets_[r], 1));
    walked.back().name = altName;
    ++result_->correctionFiles;
  }
  result_->addOnFolders.push_back(folder.string());
}

// Airports in a folder no refresh walks: none of their lines or counts is expected.
void Generator::WriteUnwalkedAirports(const fs::path& folder, int index) {
  SampleScenery unwalked;
  SampleScenery* const kept = std::exchange(result_, &unwalked);
  WriteAirportFile(folder / FileName("ADE_P3D_%03d.bgl", index),
                   kRegions[static_cast<std::size_t>(index) % kRegions.size()],
                   std::min(options_.addOnAirports, kMaxAirportsPerFile), Compiler::Sdk);
  result_ = kept;
  result_->bytesWritten += unwalked.bytesWritten;
}

std::string AddOnXml(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& components) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\r\n"
      "  <AddOn.Name>" +
      name + "</AddOn.Name>\r\n";
  for (const auto& [category, path] : components) {
    xml += "  <AddOn.Component>\r\n    <Category>" + category + "</Category>\r\n    <Path>" + path +
           "</Path>\r\n  </AddOn.Component>\r\n";
  }
  return xml + "</SimBase.Document>\r\n";
}

std::string Area(int number, const std::string& title, const std::string& local, int layer,
                 bool active) {
  return FileName("[Area.%03d]\r\n", number) + "Title=" + title + "\r\nLocal=" + local +
         "\r\nLayer=" + std::to_string(layer) + "\r\nActive=" + (active ? "TRUE" : "FALSE") +
         "\r\nRequired=FALSE\r\n\r\n";
}

std::string Package(int number, const fs::path& path, bool active) {
  return "[Package." + std::to_string(number) + "]\r\nPATH=" + path.string() +
         "\r\nACTIVE=" + (active ? "true" : "false") + "\r\nREQUIRED=false\r\n\r\n";
}

// Scenery beyond the scenery folder, in the order a refresh walks it: Scenery Library areas by
// layer, packages of add-ons.cfg (ProgramData, then AppData), then the Documents packages. A
// package listed in add-ons.cfg and also found in Documents is walked once, where it is listed.
std::vector<WalkedFile> Generator::WriteAddOns(const fs::path& folder, const fs::path& p3d) {
  const fs::path programData = folder / "ProgramData";
  const fs::path appData = folder / "AppData";
  const fs::path home = folder / "home";
  const fs::path documents = home / "Documents" / "Prepar3D v4 Add-ons";
  const fs::path library = folder / "Library";
  const fs::path addons = folder / "Addons";
  const fs::path config = fs::path("Lockheed Martin") / "Prepar3D v4";
  result_->programData = programData.string();
  result_->appData = appData.string();
  result_->home = home.string();

  std::vector<WalkedFile> walked;
  // Layers put the absolute area before the relative one, whose area number is lower.
  WriteAddOnFolder(library / "Example Field", "scenery", 0, walked);
  WriteAddOnFolder(p3d / "Addon Scenery", "scenery", 1, walked);
  WriteUnwalkedAirports(library / "Old Field", 2);
  WriteText(programData / config / "scenery.cfg",
            "[General]\r\nTitle=Prepar3D Scenery\r\nClean_on_Exit=TRUE\r\n\r\n" +
                Area(1, "Default Terrain", "Scenery\\World", 1, true) +
                Area(2, kRegions[0].folder, "scenery\\" + kRegions[0].folder, 2, true) +
                Area(124, "Addon Scenery", "Addon Scenery", 126, true) +
                Area(125, "Example Field", (library / "Example Field").string(), 125, true) +
                Area(126, "Old Field", (library / "Old Field").string(), 127, false) +
                Area(127, "Gone Field", (library / "Gone Field").string(), 128, true));

  WriteAddOnFolder(addons / "Harbour Field" / "scenery", "", 3, walked);
  WriteText(addons / "Harbour Field" / "add-on.xml",
            AddOnXml("Harbour Field", {{"Scenery", "scenery"}}));
  WriteUnwalkedAirports(addons / "Retired Field" / "scenery", 4);
  WriteText(addons / "Retired Field" / "add-on.xml",
            AddOnXml("Retired Field", {{"Scenery", "scenery"}}));
  WriteText(programData / config / "add-ons.cfg", Package(0, addons / "Harbour Field", true) +
                                                      Package(1, addons / "Retired Field", false));

  WriteAddOnFolder(documents / "Mountain Strip" / "scenery", "", 5, walked);
  WriteText(documents / "Mountain Strip" / "add-on.xml",
            AddOnXml("Mountain Strip", {{"Scenery", "scenery"}}));
  const fs::path valleyData = addons / "Valley Strip" / "data";
  WriteAddOnFolder(valleyData, "scenery", 6, walked);
  WriteText(addons / "Valley Strip" / "add-on.xml",
            AddOnXml("Valley Strip", {{"Scenery", valleyData.string()}}));
  WriteText(appData / config / "add-ons.cfg", Package(0, documents / "Mountain Strip", true) +
                                                  Package(1, addons / "Valley Strip", true));

  WriteAddOnFolder(documents / "Coastal Field" / "scenery", "", 7, walked);
  WriteUnwalkedAirports(documents / "Coastal Field" / "texture", 8);
  WriteOtherFile(documents / "Coastal Field" / "texture" / "ground.dds");
  WriteText(documents / "Coastal Field" / "add-on.xml",
            AddOnXml("Coastal Field", {{"Scenery", "scenery"}, {"Texture", "texture"}}));
  WriteText(documents / "Notes" / "readme.txt", "Not a package: no add-on.xml.\r\n");
  return walked;
}

void Generator::WriteOtherFile(const fs::path& path) {
  ByteList bytes(static_cast<std::size_t>(random_.Between(64, 4096)));
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(random_.Next());
  Write(path, bytes);
}

void Generator::CopyFile(const fs::path& file, const fs::path& folder) {
  Write(folder / file.filename(), fixture::ReadFileBytes(file.string()));
}

void Generator::WriteText(const fs::path& path, const std::string& text) {
  Write(path, ByteList(text.begin(), text.end()));
}

// Stamped as compiled one second after the other, from a day the seed gives: the same sample
// from the same seed, without a draw of the random numbers.
void Generator::WriteBgl(const fs::path& path, fixture::BglFile& file) {
  constexpr std::uint64_t kSecond = 10000000, kDay = 86400 * kSecond;
  file.fileTime = fixture::kDefaultFileTime + options_.seed % 1000 * kDay + bglFiles_ * kSecond;
  ++bglFiles_;
  Write(path, file.Build());
}

void Generator::Write(const fs::path& path, const ByteList& bytes) {
  fs::create_directories(path.parent_path());
  fixture::WriteFile(path.string(), bytes);
  result_->bytesWritten += bytes.size();
}

void Generator::Run(const fs::path& folder) {
  const fs::path addon = folder / "WingsteadP3D";
  const fs::path p3d = folder / "Prepar3D v4";
  const fs::path scenery = p3d / "scenery";
  fs::create_directories(addon / "Utilities");
  const std::string config = "[Prepar3D]\r\nP3DROOTDIR=" + p3d.string() + "\r\n";
  Write(addon / "Bin" / "Prepar3DPathv4.cfg", ByteList(config.begin(), config.end()));
  result_->addonRoot = addon.string();
  result_->sceneryRoot = scenery.string();

  std::vector<WalkedFile> files;
  const int fileCount =
      (options_.airports + options_.airportsPerFile - 1) / options_.airportsPerFile;
  for (int i = 0; i < fileCount; ++i) {
    const Region& region = kRegions[static_cast<std::size_t>(i) % kRegions.size()];
    const int count = options_.airports * (i + 1) / fileCount - options_.airports * i / fileCount;
    const std::string name = FileName(i % 3 == 2 ? "APX%05d.BGL" : "APX%05d.bgl", 41000 + i);
    const fs::path path = scenery / region.folder / "scenery" / name;
    files.push_back(WriteAirportFile(path, region, count));
    files.back().region = region.folder;
    files.back().name = name;
    // The walk skips folders whose names begin with a full stop: a copy there adds nothing.
    if (i == 0) CopyFile(path, scenery / ".backup");
  }
  // Named to come after every airport file of their region folder.
  for (int i = 0; i < options_.correctionFiles; ++i) {
    const std::size_t r = static_cast<std::size_t>(i) % kRegions.size();
    const std::string name = FileName("ZCX%05d.bgl", 100 + i);
    files.push_back(WriteCorrectionFile(scenery / kRegions[r].folder / "scenery" / name,
                                        kRegions[r], targets_[r], options_.correctionsPerFile));
    files.back().region = kRegions[r].folder;
    files.back().name = name;
  }
  for (int i = 0; i < options_.otherBglFiles; ++i) {
    const std::string name = FileName(i % 2 == 0 ? "CVX%05d.bgl" : "NVX%05d.bgl", 7000 + i);
    const std::string& region =
        i % 4 == 3 ? std::string("World")
                   : kRegions[static_cast<std::size_t>(i) % kRegions.size()].folder;
    WriteOtherBglFile(scenery / region / "scenery" / name, i);
  }
  for (int i = 0; i < options_.otherFiles; ++i) {
    const std::string& region = kRegions[static_cast<std::size_t>(i) % kRegions.size()].folder;
    WriteOtherFile(i % 3 == 0
                       ? scenery / region / "scenery" / ("readme" + std::to_string(i) + ".txt")
                       : scenery / region / "texture" / ("tex" + std::to_string(i) + ".bmp"));
  }

  // Written last, so that the rest of the scenery folder is the same with add-ons and without.
  if (options_.addOnAirports > 0) {
    const std::string name = "APX39999.bgl";
    files.push_back(WriteTwiceFile(scenery / kRegions.back().folder / "scenery" / name));
    files.back().region = kRegions.back().folder;
    files.back().name = name;
  }

  result_->correctionFiles = options_.correctionFiles;
  std::sort(files.begin(), files.end(), [](const WalkedFile& a, const WalkedFile& b) {
    return a.region != b.region ? ListedBefore(a.region, b.region) : ListedBefore(a.name, b.name);
  });
  if (options_.addOnAirports > 0) {
    for (WalkedFile& file : WriteAddOns(folder, p3d))
      files.push_back(std::move(file));
  }
  TableModel table(*result_);
  for (const WalkedFile& file : files)
    table.Replay(file);
  result_->airportFiles = fileCount + (options_.addOnAirports > 0 ? 1 : 0);
  result_->otherBglFiles = options_.otherBglFiles;
  result_->otherFiles = options_.otherFiles;
}

void CheckOptions(const fs::path& folder, const SampleOptions& options) {
  if (options.airports < 1) throw std::runtime_error("the airport count must be at least 1");
  if (options.airportsPerFile < 1 || options.airportsPerFile > kMaxAirportsPerFile) {
    throw std::runtime_error("airports per file must be from 1 to " +
                             std::to_string(kMaxAirportsPerFile));
  }
  if (options.addOnAirports < 0 ||
      options.addOnAirports > kMaxAirportsPerFile * kMaxAddOnFilesPerFolder) {
    throw std::runtime_error("add-on airports must be from 0 to " +
                             std::to_string(kMaxAirportsPerFile * kMaxAddOnFilesPerFolder));
  }
  if (options.otherBglFiles < 0 || options.otherFiles < 0 || options.correctionFiles < 0 ||
      options.correctionsPerFile < 0)
    throw std::runtime_error("file counts cannot be negative");
  if (options.ilsPercent < 0 || options.ilsPercent > 100 || options.missedCorrectionPercent < 0 ||
      options.missedCorrectionPercent > 100 || options.addOnReplacePercent < 0 ||
      options.addOnReplacePercent > 100)
    throw std::runtime_error("percentages must be from 0 to 100");
  if (fs::exists(folder) && !fs::is_empty(folder))
    throw std::runtime_error("the folder is not empty: " + folder.string());
}

}  // namespace

SampleOptions Prepar3DScale() {
  SampleOptions options;
  options.airports = 25000;
  options.airportsPerFile = 40;
  options.otherBglFiles = 3000;
  options.otherBglBytes = 16 * 1024;
  options.otherBglMaxBytes = 3 * 1024 * 1024;
  options.otherFiles = 20000;
  options.correctionFiles = 40;
  options.correctionsPerFile = 25;
  return options;
}

SampleScenery MakeSampleInstallation(const std::string& folder, const SampleOptions& options) {
  const fs::path root = fs::absolute(folder);
  CheckOptions(root, options);
  SampleScenery result;
  Generator(options, result).Run(root);
  return result;
}

}  // namespace hangarscan::sample
