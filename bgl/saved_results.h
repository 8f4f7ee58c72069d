// The saved results of BGL files: each file's outcome (bgl/file_result.h), keyed by its path and
// its listing's key (platform/platform.h), in one block of bytes the refresh writes beside the
// database and reads back at the next refresh. A file whose key is unchanged has its saved outcome
// applied instead of being read.
//
// The block: a magic, the block's length, the format's version, the program's version, the count of
// entries, the entries, and a checksum of everything before it. An entry: the path, the key, the
// counters, the count and byte length of its items, and the items in their order, each its kind and
// its fields. Integers are little-endian; texts are a 32-bit length and their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/airport_tables.h"
#include "bgl/byte_reader.h"
#include "bgl/file_result.h"
#include "platform/platform.h"

namespace hangarscan {

// The checksum a block ends with, of the bytes before it.
std::uint64_t BlockChecksum(std::span<const std::uint8_t> bytes);

// Builds the block of the files applied in one refresh, item by item as they are applied.
class ResultRecorder {
 public:
  explicit ResultRecorder(std::string_view programVersion);
  ResultRecorder(const ResultRecorder&) = delete;
  ResultRecorder& operator=(const ResultRecorder&) = delete;

  // Room for a block of that many bytes, so that it grows without copies.
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  // Starts the entry of the file at `path`.
  void Begin(std::string_view path, const FileKey& key);
  // The `i`th item of `result`, as it is applied.
  void Add(const FileResult& result, std::size_t i);
  // Ends the entry: kept with the file's counters when its outcome is whole, else dropped.
  void End(bool whole, const RefreshCounters& counters);
  bool Recording() const { return entryAt_ != kNone; }
  // The block of every kept entry, its checksum last; once, after the last entry.
  std::span<const std::uint8_t> Finish();
  std::uint32_t Entries() const { return entries_; }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};

  void PutU8(std::uint8_t value) { bytes_.push_back(value); }
  void PutU32(std::uint32_t value);
  void PutU64(std::uint64_t value);
  void PutText(std::string_view text);
  void PatchU32(std::size_t at, std::uint32_t value);

  std::vector<std::uint8_t> bytes_;
  std::size_t countAt_ = 0;      // where the block's count of entries goes
  std::size_t entryAt_ = kNone;  // where the entry being recorded begins
  std::size_t itemsAt_ = 0;      // where its items begin
  std::uint32_t entryItems_ = 0;
  std::uint32_t entries_ = 0;
};

// Why a saved block is refused; Loaded when it is not.
enum class SavedRefusal { Loaded, Unreadable, Cut, Damaged, ChecksumFailed, OtherVersion };
// The words the log gives the refusal.
std::string_view RefusalText(SavedRefusal refusal);

// A saved block as read back: checked whole once, then found and replayed file by file. Holds
// the block's bytes; nothing of it is copied but for one index of its entries.
class SavedResults {
 public:
  SavedResults() = default;
  SavedResults(const SavedResults&) = delete;
  SavedResults& operator=(const SavedResults&) = delete;

  // Takes the block and checks all of it; on a refusal it holds nothing.
  SavedRefusal Load(std::vector<std::uint8_t> bytes, std::string_view programVersion);
  std::size_t Size() const { return entries_.size(); }
  std::size_t Bytes() const { return bytes_.size(); }
  // Frees all it holds: after the walk, nothing of it is needed.
  void Clear();

  // The entry saved for the file at `path` with this key; -1 for none. The files come in the
  // order they were saved in most often: `cursor`, the caller's, starts the search there.
  int Find(std::string_view path, const FileKey& key, std::size_t& cursor) const;
  // Adds the entry's items to `into` in their order, and sets its counters.
  void Replay(int entry, FileResult& into) const;

 private:
  struct Entry {
    std::string_view path;
    FileKey key;
    RefreshCounters counters;
    std::uint32_t items;
    std::span<const std::uint8_t> bytes;  // its items
  };

  SavedRefusal Check(std::string_view programVersion);
  SavedRefusal ReadEntries(ByteReader& reader, std::uint32_t count);
  bool ReadEntry(ByteReader& reader, Entry& entry);

  std::vector<std::uint8_t> bytes_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> byPath_;  // the entries in the order of their paths
};

}  // namespace hangarscan
