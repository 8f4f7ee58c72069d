#include "app/map_points.h"

#include <optional>

#include "app/database_changes.h"
#include "app/report_text.h"
#include "base/text.h"

namespace hangarscan {
namespace {

// Numbers, ident, name and punctuation of a point with a long name.
constexpr std::size_t kUsualPointBytes = 96;

}  // namespace

MapPoints::MapPoints(std::span<const std::string_view> lines, std::span<const int> sources)
    : addedAt_(lines.size(), kNotDrawn) {
  // Room for the usual point at once: the text never moves as it grows, and pages it does not
  // reach are never touched.
  items_.reserve(lines.size() * kUsualPointBytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<RecordParts> parts = SplitRecordHead(lines[i]);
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
    addedAt_[i] = static_cast<std::uint32_t>(items_.size());
    items_ += "0,\"";
    AppendScriptText(items_, parts->ident, TextBytes::CodePage);
    items_ += "\",\"";
    AppendScriptText(items_, parts->name, TextBytes::CodePage);
    items_ += "\"],";
    // A line feed now and then: the page stays readable, and its file takes few writes.
    if (++placed_ % 16 == 0) items_ += '\n';
  }
}

void MapPoints::MarkAdded(std::span<const int> lines) {
  for (const int line : lines) {
    if (line < 0 || static_cast<std::size_t>(line) >= addedAt_.size()) continue;
    const std::uint32_t at = addedAt_[static_cast<std::size_t>(line)];
    if (at != kNotDrawn) items_[at] = '1';
  }
}

}  // namespace hangarscan
