#include "app/database_changes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/file_io.h"
#include "platform/path_query.h"

namespace hangarscan {
namespace {

constexpr std::size_t kKeyLength = 12;
constexpr std::size_t kLongestIdent = 4;
// A record line holds at most 999 characters with its line feed; a CR may come before that.
constexpr std::size_t kLongestLine = 999;
constexpr int kMostLines = 50000;
constexpr char kAltitudeMarker = '\x80';

std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The number a key's half spells, digits only: a sign, which the half would have room for, puts
// the position out of range anyway.
std::optional<int> DigitsValue(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The ident as one number: up to four bytes, none of them zero in a record line.
std::uint32_t PackedIdent(std::string_view ident) {
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < kLongestIdent; ++i) {
    packed <<= 8;
    if (i < ident.size()) packed |= static_cast<unsigned char>(ident[i]);
  }
  return packed;
}

// Calls use(piece) for each ILS text ("$" to "$") of the runway items, or else for each piece
// between them.
template <typename Use>
void IlsPieces(std::string_view runways, bool ils, Use use) {
  while (!runways.empty()) {
    const std::size_t open = runways.find('$');
    const std::size_t close =
        open == std::string_view::npos ? std::string_view::npos : runways.find('$', open + 1);
    if (close == std::string_view::npos) {
      if (!ils) use(runways);
      return;
    }
    if (ils) {
      use(runways.substr(open, close + 1 - open));
    } else {
      use(runways.substr(0, open));
    }
    runways.remove_prefix(close + 1);
  }
}

// Calls use(item) for each item of an area, the text up to each ";".
template <typename Use>
void AreaItems(std::string_view area, Use use) {
  while (!area.empty()) {
    const std::size_t end = area.find(';');
    use(area.substr(0, end));
    if (end == std::string_view::npos) return;
    area.remove_prefix(end + 1);
  }
}

// The text before the first comma, and the text after it without its comma; the whole text and
// none when there is no comma.
std::pair<std::string_view, std::optional<std::string_view>> CutAtComma(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, comma), text.substr(comma + 1)};
}

// An integer spelled by the whole text: an optional minus sign and digits.
std::optional<int> IntegerOf(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "$1ident,kHz,heading$" (primary end) or "$2...$" (secondary end), exactly three fields; none
// for a placeholder or any other text.
std::optional<IlsItem> IlsOf(std::string_view text) {
  if (text.size() < 3 || (text[1] != '1' && text[1] != '2') || !text.ends_with('$'))
    return std::nullopt;
  const auto [ident, afterIdent] = CutAtComma(text.substr(2, text.size() - 3));
  if (!afterIdent) return std::nullopt;
  const auto [kilohertz, heading] = CutAtComma(*afterIdent);
  IlsItem ils{text[1] - '0', ident, IntegerOf(kilohertz), IntegerOf(heading)};
  if (!ils.kilohertz || !ils.heading) return std::nullopt;
  return ils;
}

RunwayItem RunwayOf(std::string_view item) {
  RunwayItem runway;
  const auto [surface, afterSurface] = CutAtComma(item.substr(2, item.find('$') - 2));
  runway.surface = IntegerOf(surface);
  const auto [length, ends] = CutAtComma(afterSurface.value_or(""));
  runway.length = IntegerOf(length);
  const auto [primary, secondary] = CutAtComma(ends.value_or(""));
  runway.primaryEnd = primary;
  runway.secondaryEnd = CutAtComma(secondary.value_or("")).first;
  IlsPieces(item, true, [&runway](std::string_view piece) {
    if (const std::optional<IlsItem> ils = IlsOf(piece)) runway.ils.push_back(*ils);
  });
  return runway;
}

std::string Joined(std::string_view runways, bool ils) {
  std::string joined;
  IlsPieces(runways, ils, [&joined](std::string_view piece) { joined += piece; });
  return joined;
}

// Lines of a file read a block at a time.
class LineReader {
 public:
  enum class Got { Line, End, TooLong, Unended };

  explicit LineReader(BinaryInFile& file) : file_(file), buffer_(64 * 1024) {}

  // The next line with its line feed, valid until the next call.
  Got Next(std::string_view& line) {
    for (;;) {
      const char* start = buffer_.data() + begin_;
      const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      if (feed != nullptr) {
        const auto length = static_cast<std::size_t>(feed - start) + 1;
        line = {start, length};
        begin_ += length;
        return length > kLongestLine + 1 ? Got::TooLong : Got::Line;
      }
      if (end_ - begin_ > kLongestLine + 1) return Got::TooLong;
      if (ended_) {
        line = {start, end_ - begin_};
        begin_ = end_;
        return line.empty() ? Got::End : Got::Unended;
      }
      std::memmove(buffer_.data(), start, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const std::size_t read = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
      if (read == 0) ended_ = true;
      end_ += read;
    }
  }

 private:
  BinaryInFile& file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// "NBRLINE=%i;MAXLINELENGHT=%i;": the number of record lines, or none.
std::optional<int> CountOfHeader(std::string_view line) {
  constexpr std::string_view kCount = "NBRLINE=";
  constexpr std::string_view kLength = ";MAXLINELENGHT=";
  line = WithoutLineEnd(line);
  if (!line.starts_with(kCount) || !line.ends_with(';')) return std::nullopt;
  int count = 0;
  const char* end = line.data() + line.size();
  const auto [afterCount, error] = std::from_chars(line.data() + kCount.size(), end, count);
  if (error != std::errc() || count < 0 || count > kMostLines) return std::nullopt;
  const std::string_view rest(afterCount, static_cast<std::size_t>(end - afterCount));
  if (!rest.starts_with(kLength)) return std::nullopt;
  int longest = 0;
  const auto [afterLength, lengthError] =
      std::from_chars(rest.data() + kLength.size(), end, longest);
  if (lengthError != std::errc() || afterLength != end - 1) return std::nullopt;
  return count;
}

// The ident of a line: the characters before its first ";" after the 12 of its position key, at
// most four; empty when there are none.
std::string_view IdentOf(std::string_view line) {
  const std::size_t first = line.find(';');
  if (first == std::string_view::npos || first <= kKeyLength) return {};
  const std::size_t length = std::min(first - kKeyLength, kLongestIdent);
  return line.substr(first - length, length);
}

// The new table's lines from `first` on by ident, each ident's in table order, and which of them
// an old line has matched: a hash table of idents, a link from each line to the next of its ident.
class NewLines {
 public:
  NewLines(std::span<const std::string_view> lines, std::size_t first)
      : lines_(lines), first_(first), next_(lines.size(), -1), matched_(lines.size(), false) {
    std::size_t size = 16;
    while (size < 2 * (lines.size() - first))
      size *= 2;
    buckets_.assign(size, {});
    for (std::size_t i = first; i < lines.size(); ++i) {
      const std::uint32_t ident = PackedIdent(IdentOf(lines[i]));
      if (ident == 0) continue;
      Bucket& bucket = Find(ident);
      const auto line = static_cast<std::int32_t>(i);
      if (bucket.ident == 0) {
        bucket = {ident, line, line};
      } else {
        next_[static_cast<std::size_t>(bucket.last)] = line;
        bucket.last = line;
      }
    }
  }

  // The first line of the ident that no old line has matched yet, now matched; -1 when none.
  int Match(std::string_view ident) {
    Bucket& bucket = Find(PackedIdent(ident));
    if (bucket.ident == 0 || bucket.unmatched < 0) return -1;
    const int line = bucket.unmatched;
    bucket.unmatched = next_[static_cast<std::size_t>(line)];
    matched_[static_cast<std::size_t>(line)] = true;
    return line;
  }

  std::vector<int> Unmatched() const {
    std::vector<int> lines;
    for (std::size_t i = first_; i < matched_.size(); ++i) {
      if (!matched_[i]) lines.push_back(static_cast<int>(i));
    }
    return lines;
  }

  std::string_view Line(int i) const { return lines_[static_cast<std::size_t>(i)]; }

 private:
  struct Bucket {
    std::uint32_t ident = 0;  // none, in a free bucket
    std::int32_t unmatched = -1;
    std::int32_t last = -1;
  };

  // The ident's bucket, or the free one where it would go.
  Bucket& Find(std::uint32_t ident) {
    const std::size_t mask = buckets_.size() - 1;
    std::size_t at = (ident * 2654435761u) & mask;
    while (buckets_[at].ident != 0 && buckets_[at].ident != ident)
      at = (at + 1) & mask;
    return buckets_[at];
  }

  std::span<const std::string_view> lines_;
  std::size_t first_;
  std::vector<Bucket> buckets_;
  std::vector<std::int32_t> next_;
  std::vector<bool> matched_;
};

DatabaseChanges Refused(DatabaseChanges::Previous previous, std::string why) {
  DatabaseChanges changes;
  changes.previous = previous;
  changes.why = std::move(why);
  return changes;
}

DatabaseChanges Damaged(std::string why) {
  return Refused(DatabaseChanges::Previous::Damaged, std::move(why));
}

std::string LineNumber(int number) {
  return "line " + std::to_string(number);
}

// The position key, ident and name alone, the other parts left empty; none where there are
// none of them.
std::optional<RecordParts> SplitRecordHead(std::string_view line) {
  RecordParts parts;
  parts.ident = IdentOf(line);
  if (parts.ident.empty()) return std::nullopt;
  const auto first =
      static_cast<std::size_t>(parts.ident.data() + parts.ident.size() - line.data());
  parts.position = line.substr(0, first - parts.ident.size());
  const std::size_t second = line.find(';', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  parts.name = line.substr(first + 1, second - first - 1);
  return parts;
}

}  // namespace

std::optional<RecordParts> SplitRecordLine(std::string_view line) {
  line = WithoutLineEnd(line);
  std::optional<RecordParts> head = SplitRecordHead(line);
  if (!head) return std::nullopt;
  RecordParts& parts = *head;
  const auto second = static_cast<std::size_t>(parts.name.data() + parts.name.size() - line.data());
  std::size_t third = second;
  for (;;) {
    third = line.find(';', third + 1);
    if (third == std::string_view::npos) return std::nullopt;
    if (third + 1 == line.size() || line[third + 1] == '~' || line[third + 1] == kAltitudeMarker)
      break;
  }
  parts.country = line.substr(second + 1, third - second - 1);
  const std::string_view areas = line.substr(third + 1);
  const std::size_t marker = areas.find(kAltitudeMarker);
  parts.frequencies = areas.substr(0, marker);
  if (marker != std::string_view::npos) {
    const std::string_view runwayArea = areas.substr(marker);
    const std::size_t altitudeEnd = runwayArea.find(';');
    const std::size_t split =
        altitudeEnd == std::string_view::npos ? runwayArea.size() : altitudeEnd + 1;
    parts.altitude = runwayArea.substr(0, split);
    parts.runways = runwayArea.substr(split);
  }
  return head;
}

std::optional<KeyPosition> PositionOfKey(std::string_view key) {
  if (key.size() != kKeyLength) return std::nullopt;
  const std::optional<int> longitude = DigitsValue(key.substr(0, kKeyLength / 2));
  const std::optional<int> latitude = DigitsValue(key.substr(kKeyLength / 2));
  if (!longitude || !latitude) return std::nullopt;
  // The key holds (degrees + 300) in thousandths.
  KeyPosition position{};
  position.longitude = *longitude - 300000;
  position.latitude = *latitude - 300000;
  if (position.longitude < -180000 || position.longitude > 180000 || position.latitude < -90000 ||
      position.latitude > 90000) {
    return std::nullopt;
  }
  return position;
}

std::uint8_t ChangedParts(const RecordParts& before, const RecordParts& now) {
  std::uint8_t parts = 0;
  if (before.position != now.position) parts |= kChangedPosition;
  if (before.altitude != now.altitude) parts |= kChangedAltitude;
  if (before.frequencies != now.frequencies) parts |= kChangedFrequencies;
  if (before.runways != now.runways) {
    if (Joined(before.runways, false) != Joined(now.runways, false)) parts |= kChangedRunways;
    if (Joined(before.runways, true) != Joined(now.runways, true)) parts |= kChangedIls;
  }
  if (before.name != now.name) parts |= kChangedName;
  if (before.country != now.country) parts |= kChangedCountry;
  return parts;
}

RecordFields DecodeRecordFields(const RecordParts& parts) {
  RecordFields fields;
  AreaItems(parts.frequencies, [&fields](std::string_view item) {
    if (!item.starts_with('~')) return;
    const auto [megahertz, type] = CutAtComma(item.substr(1));
    fields.coms.push_back({megahertz, IntegerOf(type)});
  });
  if (!parts.altitude.empty()) {
    std::string_view altitude = parts.altitude.substr(1);
    if (altitude.ends_with(';')) altitude.remove_suffix(1);
    fields.altitude = IntegerOf(altitude);
  }
  AreaItems(parts.runways, [&fields](std::string_view item) {
    if (item.starts_with("@R")) fields.runways.push_back(RunwayOf(item));
  });
  return fields;
}

namespace {

// The lines of an open database compared with the new ones.
DatabaseChanges CompareLines(BinaryInFile& file, std::span<const std::string_view> lines) {
  LineReader reader(file);
  std::string_view line;
  for (int number = 1; number <= 2; ++number) {
    if (reader.Next(line) != LineReader::Got::Line || !line.starts_with("//"))
      return Damaged(LineNumber(number) + " is not the header of a database");
  }
  std::optional<int> count;
  if (reader.Next(line) != LineReader::Got::Line || !(count = CountOfHeader(line)))
    return Damaged("line 3 is not \"NBRLINE=...;MAXLINELENGHT=...;\"");

  DatabaseChanges changes;
  changes.previous = DatabaseChanges::Previous::Compared;
  changes.previousLines = *count;
  // Old lines that stand as they were, where they were, match their own place, as the lookup by
  // ident would match them: the new lines are looked up only from the first that differs.
  std::size_t standing = 0;
  std::optional<NewLines> now;
  for (int i = 0;; ++i) {
    const int number = i + 4;
    const LineReader::Got got = reader.Next(line);
    if (got == LineReader::Got::End) {
      if (i < *count) {
        return Damaged("it ends after " + std::to_string(i) + " of its " + std::to_string(*count) +
                       " airport lines");
      }
      break;
    }
    if (i >= *count) {
      return Damaged("it holds more than the " + std::to_string(*count) +
                     " airport lines its header announces");
    }
    if (got == LineReader::Got::TooLong)
      return Damaged(LineNumber(number) + " is longer than 999 characters");
    if (got == LineReader::Got::Unended) return Damaged(LineNumber(number) + " is cut short");
    line = WithoutLineEnd(line);
    if (!now) {
      if (standing < lines.size() && WithoutLineEnd(lines[standing]) == line &&
          PackedIdent(IdentOf(line)) != 0) {
        ++standing;
        continue;
      }
      now.emplace(lines, standing);
    }
    const int matched = now->Match(IdentOf(line));
    // Most lines are as they were: the same bytes are a record line, as the new one is.
    if (matched >= 0 && WithoutLineEnd(now->Line(matched)) == line) continue;
    const std::optional<RecordParts> before = SplitRecordLine(line);
    if (!before) return Damaged(LineNumber(number) + " is not an airport line");
    if (matched < 0) {
      changes.removed.push_back(
          {std::string(before->ident), std::string(before->name), PositionOfKey(before->position)});
      continue;
    }
    const std::uint8_t parts = ChangedParts(*before, *SplitRecordLine(now->Line(matched)));
    if (parts != 0) changes.changed.push_back({matched, parts});
  }
  if (!now) now.emplace(lines, standing);
  changes.added = now->Unmatched();
  std::sort(changes.changed.begin(), changes.changed.end(),
            [](const ChangedAirport& a, const ChangedAirport& b) { return a.line < b.line; });
  return changes;
}

}  // namespace

DatabaseChanges CompareWithPreviousDatabase(const std::string& path,
                                            std::span<const std::string_view> lines) {
  const PathKind kind = KindOfPath(path);
  if (kind == PathKind::Missing) return Refused(DatabaseChanges::Previous::Missing, {});
  if (kind == PathKind::Folder)
    return Refused(DatabaseChanges::Previous::Unreadable, "it is a folder");
  BinaryInFile file;
  if (!file.Open(path))
    return Refused(DatabaseChanges::Previous::Unreadable, "it cannot be opened");
  DatabaseChanges changes = CompareLines(file, lines);
  // A read that failed looks like the file's end: what came before it is not the whole file.
  if (file.Failed()) return Refused(DatabaseChanges::Previous::Unreadable, "a read of it failed");
  return changes;
}

}  // namespace hangarscan
