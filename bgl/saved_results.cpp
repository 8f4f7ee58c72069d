#include "bgl/saved_results.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace hangarscan {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'H', 'S', 'R', 'E', 'S', 'U', 'L', 'T'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kChecksumBytes = 8;
// The path's length, the key, the counters, the count and length of the items.
constexpr std::size_t kLeastEntryBytes = 4 + 32 + kCounterEntries.size() * 4 + 8;

bool ReadText(ByteReader& reader, std::string_view& text) {
  std::uint32_t length = 0;
  std::span<const std::uint8_t> bytes;
  if (!reader.ReadU32(length) || !reader.ReadBytes(length, bytes)) return false;
  text = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  return true;
}

bool ReadI64(ByteReader& reader, std::int64_t& value) {
  std::uint64_t raw = 0;
  if (!reader.ReadU64(raw)) return false;
  value = static_cast<std::int64_t>(raw);
  return true;
}

bool ReadPosition(ByteReader& reader, Position& position) {
  std::uint64_t latitude = 0;
  std::uint64_t longitude = 0;
  if (!reader.ReadU64(latitude) || !reader.ReadU64(longitude)) return false;
  position = {std::bit_cast<double>(latitude), std::bit_cast<double>(longitude)};
  return true;
}

bool ReadKey(ByteReader& reader, FileKey& key) {
  return reader.ReadU64(key.size) && ReadI64(reader, key.written) && reader.ReadU64(key.id) &&
         ReadI64(reader, key.changed);
}

// No count is below 0, and those the tables keep as lines are applied are no file's own: a
// file's outcome holds them at 0, so a block that says otherwise was not saved by a refresh.
bool ReadCounters(ByteReader& reader, RefreshCounters& counters) {
  for (const CounterEntry& entry : kCounterEntries) {
    if (!reader.ReadI32(counters.*entry.counter) || counters.*entry.counter < 0) return false;
  }
  return counters.airportsStored == 0 && counters.airportsReplaced == 0 &&
         counters.maxLineLength == 0;
}

// Far above what any installation counts, and low enough that the refresh's own counts added to
// the saved ones stay within their type.
constexpr std::int64_t kMostSavedCount = std::int64_t{1} << 28;

// Adds the entry's counts to the block's totals; false when a total goes past the most a block
// may hold.
bool AddUp(std::array<std::int64_t, kCounterEntries.size()>& totals,
           const RefreshCounters& counters) {
  for (std::size_t i = 0; i < kCounterEntries.size(); ++i) {
    totals[i] += counters.*kCounterEntries[i].counter;
    if (totals[i] > kMostSavedCount) return false;
  }
  return true;
}

bool ReadBox(ByteReader& reader, FileResult* into) {
  std::uint8_t kind = 0;
  std::string_view caption;
  std::string_view text;
  if (!reader.ReadU8(kind) || kind > static_cast<std::uint8_t>(BoxKind::YesNoQuestion) ||
      !ReadText(reader, caption) || !ReadText(reader, text))
    return false;
  if (into != nullptr) into->AddBox(static_cast<BoxKind>(kind), caption, text);
  return true;
}

bool ReadLine(ByteReader& reader, FileResult* into) {
  ComposedLine line{};
  std::uint8_t replaces = 0;
  if (!ReadText(reader, line.text) || !ReadText(reader, line.ident) ||
      !ReadText(reader, line.name) || !reader.ReadU32(line.encodedIdent) ||
      !reader.ReadU8(replaces) || replaces > 1 || !ReadPosition(reader, line.position))
    return false;
  line.replacesAirport = replaces != 0;
  if (into != nullptr) into->AddLine(line);
  return true;
}

bool ReadCorrection(ByteReader& reader, FileResult* into) {
  Correction correction{};
  if (!ReadText(reader, correction.keyAndIdent) || !ReadText(reader, correction.identText) ||
      !reader.ReadU32(correction.identField) || !reader.ReadI32(correction.altitude) ||
      !ReadPosition(reader, correction.position) || !reader.ReadI32(correction.ordinal))
    return false;
  if (into != nullptr) into->AddCorrection(correction);
  return true;
}

// One item, added to `into` unless it is null: then only checked.
bool ReadItem(ByteReader& reader, FileResult* into) {
  std::uint8_t kind = 0;
  if (!reader.ReadU8(kind)) return false;
  std::string_view text;
  switch (static_cast<FileResult::Kind>(kind)) {
    case FileResult::Kind::Opened:
      if (into != nullptr) into->Opened({}, false);
      return true;
    case FileResult::Kind::Box:
      return ReadBox(reader, into);
    case FileResult::Kind::Log:
      if (!ReadText(reader, text)) return false;
      if (into != nullptr) into->AddLog(text);
      return true;
    case FileResult::Kind::Error:
      if (!ReadText(reader, text)) return false;
      if (into != nullptr) into->AddError(text);
      return true;
    case FileResult::Kind::Skip:
      if (!ReadText(reader, text)) return false;
      if (into != nullptr) into->AddSkip(text);
      return true;
    case FileResult::Kind::Line:
      return ReadLine(reader, into);
    case FileResult::Kind::Correction:
      return ReadCorrection(reader, into);
  }
  return false;
}

bool ReadItems(std::span<const std::uint8_t> bytes, std::uint32_t count, FileResult* into) {
  ByteReader reader(bytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!ReadItem(reader, into)) return false;
  }
  return reader.Remaining() == 0;
}

}  // namespace

// FNV-1a: the checksum is to find a cut or damaged file, not to resist a forger; it needs no
// table and no library, and a 64-bit one misses a random change once in 2^64.
std::uint64_t BlockChecksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

ResultRecorder::ResultRecorder(std::string_view programVersion) {
  for (const std::uint8_t byte : kMagic)
    PutU8(byte);
  PutU64(0);  // the block's length, known at the end
  PutU32(kFormatVersion);
  PutText(programVersion);
  countAt_ = bytes_.size();
  PutU32(0);
}

void ResultRecorder::PutU32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ResultRecorder::PutU64(std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ResultRecorder::PutText(std::string_view text) {
  PutU32(static_cast<std::uint32_t>(text.size()));
  const std::size_t at = bytes_.size();
  bytes_.resize(at + text.size());
  if (!text.empty()) std::memcpy(bytes_.data() + at, text.data(), text.size());
}

void ResultRecorder::PatchU32(std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ResultRecorder::Begin(std::string_view path, const FileKey& key) {
  entryAt_ = bytes_.size();
  PutText(path);
  PutU64(key.size);
  PutU64(static_cast<std::uint64_t>(key.written));
  PutU64(key.id);
  PutU64(static_cast<std::uint64_t>(key.changed));
  // The counters and the items' count and length are known at the end.
  bytes_.resize(bytes_.size() + kCounterEntries.size() * 4 + 8);
  itemsAt_ = bytes_.size();
  entryItems_ = 0;
}

void ResultRecorder::Add(const FileResult& result, std::size_t i) {
  if (!Recording()) return;
  const FileResult::Item item = result.ItemAt(i);
  PutU8(static_cast<std::uint8_t>(item.kind));
  ++entryItems_;
  switch (item.kind) {
    case FileResult::Kind::Opened:
      return;
    case FileResult::Kind::Box: {
      const FileResult::Box box = result.BoxAt(item.at);
      PutU8(static_cast<std::uint8_t>(box.kind));
      PutText(box.caption);
      PutText(box.text);
      return;
    }
    case FileResult::Kind::Log:
    case FileResult::Kind::Error:
    case FileResult::Kind::Skip:
      PutText(result.TextAt(item.at));
      return;
    case FileResult::Kind::Line: {
      const ComposedLine line = result.LineAt(item.at);
      PutText(line.text);
      PutText(line.ident);
      PutText(line.name);
      PutU32(line.encodedIdent);
      PutU8(line.replacesAirport ? 1 : 0);
      PutU64(std::bit_cast<std::uint64_t>(line.position.latitude));
      PutU64(std::bit_cast<std::uint64_t>(line.position.longitude));
      return;
    }
    case FileResult::Kind::Correction: {
      const Correction correction = result.CorrectionAt(item.at);
      PutText(correction.keyAndIdent);
      PutText(correction.identText);
      PutU32(correction.identField);
      PutU32(static_cast<std::uint32_t>(correction.altitude));
      PutU64(std::bit_cast<std::uint64_t>(correction.position.latitude));
      PutU64(std::bit_cast<std::uint64_t>(correction.position.longitude));
      PutU32(static_cast<std::uint32_t>(correction.ordinal));
      return;
    }
  }
}

void ResultRecorder::End(bool whole, const RefreshCounters& counters) {
  if (!Recording()) return;
  if (!whole) {
    bytes_.resize(entryAt_);
  } else {
    std::size_t at = itemsAt_ - kCounterEntries.size() * 4 - 8;
    for (const CounterEntry& entry : kCounterEntries) {
      PatchU32(at, static_cast<std::uint32_t>(counters.*entry.counter));
      at += 4;
    }
    PatchU32(at, entryItems_);
    PatchU32(at + 4, static_cast<std::uint32_t>(bytes_.size() - itemsAt_));
    ++entries_;
  }
  entryAt_ = kNone;
}

std::span<const std::uint8_t> ResultRecorder::Finish() {
  PatchU32(countAt_, entries_);
  const std::uint64_t length = bytes_.size() + kChecksumBytes;
  PatchU32(kMagic.size(), static_cast<std::uint32_t>(length));
  PatchU32(kMagic.size() + 4, static_cast<std::uint32_t>(length >> 32));
  PutU64(BlockChecksum(bytes_));
  return bytes_;
}

std::string_view RefusalText(SavedRefusal refusal) {
  switch (refusal) {
    case SavedRefusal::Loaded:
      return "loaded";
    case SavedRefusal::Unreadable:
      return "the file cannot be read";
    case SavedRefusal::Cut:
      return "the file is cut short";
    case SavedRefusal::Damaged:
      return "the file is damaged";
    case SavedRefusal::ChecksumFailed:
      return "its checksum does not match";
    case SavedRefusal::OtherVersion:
      return "saved by another version of the program";
  }
  return "the file is damaged";
}

SavedRefusal SavedResults::Load(std::vector<std::uint8_t> bytes, std::string_view programVersion) {
  bytes_ = std::move(bytes);
  entries_.clear();
  byPath_.clear();
  const SavedRefusal refusal = Check(programVersion);
  if (refusal != SavedRefusal::Loaded) Clear();
  return refusal;
}

void SavedResults::Clear() {
  std::vector<std::uint8_t>().swap(bytes_);
  std::vector<Entry>().swap(entries_);
  std::vector<std::uint32_t>().swap(byPath_);
}

// The header first: a file of another version is told as such, whatever follows.
SavedRefusal SavedResults::Check(std::string_view programVersion) {
  const std::span<const std::uint8_t> all(bytes_);
  ByteReader header(all);
  std::span<const std::uint8_t> magic;
  std::uint64_t length = 0;
  std::uint32_t format = 0;
  std::string_view version;
  if (!header.ReadBytes(kMagic.size(), magic))
    return std::equal(all.begin(), all.end(), kMagic.begin()) ? SavedRefusal::Cut
                                                              : SavedRefusal::Damaged;
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return SavedRefusal::Damaged;
  if (!header.ReadU64(length) || !header.ReadU32(format)) return SavedRefusal::Cut;
  if (format != kFormatVersion) return SavedRefusal::OtherVersion;
  if (!ReadText(header, version)) return SavedRefusal::Cut;
  if (version != programVersion) return SavedRefusal::OtherVersion;
  if (length > all.size()) return SavedRefusal::Cut;
  if (length < all.size() || length < header.Position() + kChecksumBytes)
    return SavedRefusal::Damaged;
  const std::span<const std::uint8_t> content = all.first(all.size() - kChecksumBytes);
  ByteReader tail(all.last(kChecksumBytes));
  std::uint64_t saved = 0;
  tail.ReadU64(saved);
  if (BlockChecksum(content) != saved) return SavedRefusal::ChecksumFailed;
  ByteReader reader(content);
  std::uint32_t count = 0;
  if (!reader.Skip(header.Position()) || !reader.ReadU32(count)) return SavedRefusal::Damaged;
  return ReadEntries(reader, count);
}

// The count is trusted for an allocation only as far as the bytes left could hold its entries.
SavedRefusal SavedResults::ReadEntries(ByteReader& reader, std::uint32_t count) {
  if (count > reader.Remaining() / kLeastEntryBytes) return SavedRefusal::Damaged;
  entries_.reserve(count);
  std::array<std::int64_t, kCounterEntries.size()> totals{};
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry entry{};
    if (!ReadEntry(reader, entry) || !AddUp(totals, entry.counters)) return SavedRefusal::Damaged;
    entries_.push_back(entry);
  }
  if (reader.Remaining() != 0) return SavedRefusal::Damaged;
  byPath_.resize(entries_.size());
  for (std::uint32_t i = 0; i < byPath_.size(); ++i)
    byPath_[i] = i;
  std::sort(byPath_.begin(), byPath_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return entries_[a].path < entries_[b].path;
  });
  return SavedRefusal::Loaded;
}

bool SavedResults::ReadEntry(ByteReader& reader, Entry& entry) {
  std::uint32_t length = 0;
  return ReadText(reader, entry.path) && ReadKey(reader, entry.key) &&
         ReadCounters(reader, entry.counters) && reader.ReadU32(entry.items) &&
         reader.ReadU32(length) && reader.ReadBytes(length, entry.bytes) &&
         ReadItems(entry.bytes, entry.items, nullptr);
}

int SavedResults::Find(std::string_view path, const FileKey& key, std::size_t& cursor) const {
  std::size_t found = entries_.size();
  if (cursor < entries_.size() && entries_[cursor].path == path) {
    found = cursor;
  } else {
    const auto at = std::lower_bound(
        byPath_.begin(), byPath_.end(), path,
        [this](std::uint32_t entry, std::string_view p) { return entries_[entry].path < p; });
    if (at != byPath_.end() && entries_[*at].path == path) found = *at;
  }
  if (found == entries_.size()) return -1;
  cursor = found + 1;
  return entries_[found].key == key ? static_cast<int>(found) : -1;
}

void SavedResults::Replay(int entry, FileResult& into) const {
  const Entry& saved = entries_[static_cast<std::size_t>(entry)];
  ReadItems(saved.bytes, saved.items, &into);
  into.Counters() = saved.counters;
}

}  // namespace hangarscan
