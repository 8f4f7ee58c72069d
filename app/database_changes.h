// What a refresh changed: its record lines against those of the database file it replaces,
// matched by ident. The old file is read as a stream, a block at a time, before it is replaced;
// only what the report shows of it is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hangarscan {

// The parts of a record line: position key and ident, name, country, the COM area, then the
// runway area with its altitude item first. A name or country may hold a ";": the country ends
// at the first ";" that is followed by the COM area, the runway area or the end of the line.
struct RecordParts {
  std::string_view position;
  std::string_view ident;
  std::string_view name;
  std::string_view country;
  std::string_view frequencies;
  std::string_view altitude;  // the altitude item; empty without runways
  std::string_view runways;   // the runway items, their ILS texts in them
};

// The parts of a line, its line feed (and a CR before it) left off; none for a line that is not
// a record line.
std::optional<RecordParts> SplitRecordLine(std::string_view line);

// The items of a record line's areas, decoded: what an airport's card on the report's map shows
// of them. A number that is not one is none.
struct ComItem {
  std::string_view megahertz;  // as the line spells it, "118.300"
  std::optional<int> type;
};
struct IlsItem {
  int end;  // the runway end it serves: 1 the primary, 2 the secondary
  std::string_view ident;
  std::optional<int> kilohertz;
  std::optional<int> heading;
};
struct RunwayItem {
  std::optional<int> surface;
  std::optional<int> length;
  std::string_view primaryEnd;
  std::string_view secondaryEnd;
  std::vector<IlsItem> ils;  // its ILS texts "$<end>ident,kHz,heading$"; a placeholder left is none
};
struct RecordFields {
  std::vector<ComItem> coms;        // the items "~MHz,type;" of the COM area
  std::optional<int> altitude;      // tenths of a metre; none without the altitude item
  std::vector<RunwayItem> runways;  // the items "@Rsurface,length,end,end" and their ILS texts
};
RecordFields DecodeRecordFields(const RecordParts& parts);

// A position key of twelve digits, in thousandths of a degree; none for any other key (one of
// a position out of range, as the key of a broken record is).
struct KeyPosition {
  int longitude;
  int latitude;
};
std::optional<KeyPosition> PositionOfKey(std::string_view key);

// What differs between two lines of one airport: a sum of these.
inline constexpr std::uint8_t kChangedPosition = 1;
inline constexpr std::uint8_t kChangedAltitude = 2;
inline constexpr std::uint8_t kChangedFrequencies = 4;
inline constexpr std::uint8_t kChangedRunways = 8;  // the runway items, their ILS texts aside
inline constexpr std::uint8_t kChangedIls = 16;
inline constexpr std::uint8_t kChangedName = 32;
inline constexpr std::uint8_t kChangedCountry = 64;
std::uint8_t ChangedParts(const RecordParts& before, const RecordParts& now);

struct ChangedAirport {
  int line;  // in the new table
  std::uint8_t parts;
};

struct RemovedAirport {
  std::string ident;
  std::string name;                     // bytes of the code page, as the old line holds them
  std::optional<KeyPosition> position;  // where the map shows it was; none for a broken key
};

struct DatabaseChanges {
  enum class Previous { Compared, Missing, Unreadable, Damaged };
  Previous previous = Previous::Missing;
  std::string why;  // Unreadable and Damaged: what is wrong with the file
  int previousLines = 0;
  // An airport is added when the old file holds fewer lines of its ident than the new table,
  // removed when it holds more; the nth line of an ident is matched with the nth.
  std::vector<int> added;               // lines of the new table, in table order
  std::vector<ChangedAirport> changed;  // in table order
  std::vector<RemovedAirport> removed;  // in the old file's order
};

// Compares the table's lines (each with its line feed) with the database file at `path`, as
// the program writes it: two comment lines, "NBRLINE=%i;MAXLINELENGHT=%i;", then that many
// record lines of at most 999 characters. A file that is not so is Damaged, with where.
DatabaseChanges CompareWithPreviousDatabase(const std::string& path,
                                            std::span<const std::string_view> lines);

}  // namespace hangarscan
