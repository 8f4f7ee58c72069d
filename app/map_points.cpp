#include "app/map_points.h"

#include <optional>
#include <unordered_map>

#include "app/database_changes.h"
#include "app/report_text.h"
#include "base/text.h"

namespace hangarscan {
namespace {

// Numbers, ident, name, the line's areas and punctuation of a point with a long name and a few
// runways and frequencies.
constexpr std::size_t kUsualPointBytes = 224;

// What follows the country, up to the line's end: the COM area and the runway area.
std::string_view Areas(std::string_view line, const RecordParts& parts) {
  std::string_view areas =
      line.substr(static_cast<std::size_t>(parts.frequencies.data() - line.data()));
  while (areas.ends_with('\n') || areas.ends_with('\r'))
    areas.remove_suffix(1);
  return areas;
}

// The countries the points name, each once, as the items of the script's array, and the number
// of each; the texts lie in the lines.
class CountryList {
 public:
  explicit CountryList(std::string& items) : items_(items) {}

  // The country's number, the next one when it is new.
  int Number(std::string_view country) {
    const auto [entry, added] = numbers_.try_emplace(country, static_cast<int>(numbers_.size()));
    if (added) {
      items_ += '"';
      AppendScriptText(items_, country, TextBytes::CodePage);
      items_ += "\",";
    }
    return entry->second;
  }

 private:
  std::string& items_;
  std::unordered_map<std::string_view, int> numbers_;
};

}  // namespace

MapPoints::MapPoints(std::span<const std::string_view> lines, std::span<const int> sources)
    : marksAt_(lines.size(), kNotDrawn) {
  // Room for the usual point at once: the text never moves as it grows, and pages it does not
  // reach are never touched.
  items_.reserve(lines.size() * kUsualPointBytes);
  CountryList countries(countries_);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<RecordParts> parts = SplitRecordLine(lines[i]);
    const std::optional<KeyPosition> position =
        parts ? PositionOfKey(parts->position) : std::nullopt;
    if (!position) continue;
    items_ += '[';
    items_ += NumberText(position->longitude).View();
    items_ += ',';
    items_ += NumberText(position->latitude).View();
    items_ += ',';
    items_ += NumberText(i < sources.size() ? sources[i] : -1).View();
    items_ += ',';
    marksAt_[i] = static_cast<std::uint32_t>(items_.size());
    items_ += "0,\"";
    AppendScriptText(items_, parts->ident, TextBytes::CodePage);
    items_ += "\",\"";
    AppendScriptText(items_, parts->name, TextBytes::CodePage);
    items_ += "\",";
    items_ += NumberText(countries.Number(parts->country)).View();
    items_ += ",\"";
    AppendScriptText(items_, Areas(lines[i], *parts), TextBytes::CodePage);
    items_ += "\"],";
    // A line feed now and then: the page stays readable, and its file takes few writes.
    if (++placed_ % 16 == 0) items_ += '\n';
  }
}

void MapPoints::Mark(std::span<const int> lines, int mark) {
  for (const int line : lines) {
    if (line < 0 || static_cast<std::size_t>(line) >= marksAt_.size()) continue;
    const std::uint32_t at = marksAt_[static_cast<std::size_t>(line)];
    if (at != kNotDrawn) items_[at] = static_cast<char>(((items_[at] - '0') | mark) + '0');
  }
}

}  // namespace hangarscan
