// The decoder of BGL scenery files: for each file the walk hands over, its header, section table
// and subsection tables, the two passes that hand sections to their decoders, and the checked
// reads every decoder uses. A fault costs either one airport (the decoder goes on) or the whole
// file ("bypassing this BGL": decoding returns at once and the file stays open until the next
// file starts).
//
// One decoder serves one refresh: it stores what it finds in that refresh's airport tables and
// reports through its reporter. Its working storage is its own (bgl/file_tables.h). Other
// decoders of the same refresh may decode files ahead of the walk into staged files, on threads
// of their own: they never touch the tables, and what they stage is stored at the file's turn.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/airport_tables.h"
#include "base/reporter.h"
#include "base/zeroed_box.h"
#include "bgl/file_image.h"
#include "bgl/file_tables.h"
#include "bgl/flow.h"
#include "bgl/staged_file.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

class BglDecoder;
class ReadAhead;

// The decoders the file's passes hand sections to.
struct SectionHandlers {
  Flow (*airport)(BglDecoder& decoder, int sectionIndex);
  Flow (*ils)(BglDecoder& decoder, int sectionIndex);
  void (*substituteIls)(BglDecoder& decoder);
  Flow (*nameList)(BglDecoder& decoder, int sectionIndex);

  bool operator==(const SectionHandlers&) const = default;
};
SectionHandlers StandardSectionHandlers();

// Gives a heap buffer for a record too large for the decoder's own (null when none is
// available).
using HeapBufferAllocator = std::unique_ptr<std::uint8_t[]> (*)(std::size_t bytes);
std::unique_ptr<std::uint8_t[]> AllocateHeapBuffer(std::size_t bytes);

// The parts of a decoder that tests put others in place of, to watch the passes or the heap
// buffers, or to make them fail.
struct DecoderParts {
  SectionHandlers sections = StandardSectionHandlers();
  HeapBufferAllocator heapBuffers = AllocateHeapBuffer;

  // Whether files may be decoded ahead with these parts. The standard ones act on the tables only
  // through the decoder, which stages what they find; parts put in their place may watch the
  // passes in walk order on one thread, or write the tables themselves.
  bool DecodeAhead() const {
    return sections == StandardSectionHandlers() && heapBuffers == AllocateHeapBuffer;
  }
};

class BglDecoder {
 public:
  BglDecoder(AirportTables& tables, Reporter& report, StatusPacer& pacer,
             const DecoderParts& parts = {});
  ~BglDecoder();
  BglDecoder(const BglDecoder&) = delete;
  BglDecoder& operator=(const BglDecoder&) = delete;

  // Decodes one file into the airport tables, or stores it as it was decoded ahead.
  void DecodeFile(std::string_view path);
  // Decodes one file ahead of its turn into `staged`, on the caller's thread, from its bytes read
  // ahead while they are still its own; declined when its decoding said anything.
  void DecodeAhead(std::string_view path, const FileImage* image, StagedFile& staged);
  // The read-ahead that serves the files to come; null for none. The decoder forgets the one it
  // had, so it may end.
  void UseReadAhead(ReadAhead* readAhead);
  // The scenery source (its index in walk order) the files to come belong to.
  void SetSource(int source) { source_ = source; }

  AirportTables& Tables() const { return tables_; }
  // The refresh's reporter; while decoding ahead, one that no one hears, whose first word
  // declines the file.
  Reporter& Report() const;
  StatusPacer& Pacer() const { return pacer_; }
  const DecoderParts& Parts() const { return parts_; }
  BglFileTables& File() const { return *file_; }
  // Where the decoders count what they find: the tables' counters, or the staged file's.
  RefreshCounters& Counters() const {
    return staged_ != nullptr ? staged_->Found() : tables_.counters;
  }
  // The file being decoded ahead; null when decoding into the tables.
  StagedFile* Staged() const { return staged_; }
  int Source() const { return source_; }
  // The path of the file being decoded, or last decoded.
  std::string_view Path() const { return TextOf(path_); }
  // A file abandoned stays open until the next one starts. One served wholly from its bytes read
  // ahead is never opened.
  bool FileLeftOpen() const { return current_.IsOpen(); }

  // Reads buffer.size() bytes at the current position of the file (from its bytes read ahead
  // where they hold them). False, after the read-error report naming `label`, when fewer arrived;
  // the caller then abandons the file.
  bool CheckedRead(std::string_view label, std::span<std::uint8_t> buffer);
  // The next `count` bytes as they lie in the file's bytes in memory, read there without a copy;
  // none, nothing read, where those do not hold them all: CheckedRead then reads them.
  std::optional<std::span<const std::uint8_t>> ReadInPlace(std::size_t count);
  // Moves to an absolute offset; a failed seek is reported like a short read of `label`.
  bool Seek(std::uint64_t offset, std::string_view label);
  // Bytes from the current position to the end of the file.
  std::uint64_t BytesLeft();
  // A read of the file came up short: one more error, the log line, then the box.
  void ReportReadError(std::string_view label);
  // `count` bytes of heap for a record too large for the decoder's own buffers; none when the
  // allocation failed. The buffer is kept for the records after it, so that large records cost
  // no allocation each, unless it is larger than kKeptHeapBytes.
  std::span<std::uint8_t> HeapBuffer(std::size_t count);
  static constexpr std::size_t kKeptHeapBytes = 1024 * 1024;
  // A file up to this size that was not read ahead is read in one or two reads, its first bytes
  // and the rest when needed, in place of one read per table and record.
  static constexpr std::size_t kSmallFileBytes = 64 * 1024;
  static constexpr std::size_t kFirstBytes = 4096;

  // Reads the SubSecPtr entries of section table entry `sectionIndex` into File().SubSecPtrs.
  Flow ReadSubSecPtrTable(int sectionIndex, std::string_view label);
  // Reads the section's SubSecPtr entries under `label`, then hands each subsection in turn to
  // `readSubsection`; Abandon as soon as either asks for it.
  using SubsectionReader = Flow (*)(BglDecoder& decoder, const SubSecPtr& subsection);
  Flow ForEachSubsection(int sectionIndex, std::string_view label, SubsectionReader readSubsection);

 private:
  // The current file's bytes in memory, read ahead or read here, while they are the file's: a read
  // they hold is served from them, any other goes to the file from where the decoder stands, so
  // each read gives what the file gives.
  struct ImageCursor {
    const FileImage* image = nullptr;
    std::uint64_t position = 0;
    bool fileThere = true;  // the file stands at `position`
    int region = 0;         // of the image, the one read last
  };

  std::size_t Read(std::span<std::uint8_t> buffer);
  bool MoveTo(std::uint64_t offset);
  bool StillTheFile(const FileImage& image) const;
  bool OpenLate();
  void ReadSmallFile(const FileStamp& stamp);
  void NoteFirstBytes();
  bool Open(std::string_view path, const FileImage* image);
  bool StoreStaged(std::string_view path, const StagedFile& staged);
  void Decode(std::string_view path, const FileImage* image);
  Flow ReadSectionTable();
  Flow RunPass(bool namePass);

  AirportTables& tables_;
  Reporter& report_;
  StatusPacer& pacer_;
  DecoderParts parts_;
  ZeroedBox<BglFileTables> file_;
  BinaryInFile current_;
  PathText path_{};
  ImageCursor cursor_;
  FileImage smallFile_;
  std::unique_ptr<std::uint8_t[]> smallBytes_;
  std::unique_ptr<std::uint8_t[]> heap_;
  std::size_t heapBytes_ = 0;
  ReadAhead* readAhead_ = nullptr;
  StagedFile* staged_ = nullptr;
  struct Unheard;
  std::unique_ptr<Unheard> unheard_;               // made at the first file decoded ahead
  std::chrono::steady_clock::time_point opening_;  // of the current file
  int source_ = 0;
};

}  // namespace hangarscan
