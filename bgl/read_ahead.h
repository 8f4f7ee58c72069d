// Read-ahead for the refresh: a scout lists the refresh's folders, once, by the walk's rules, and
// the decoder takes that one sequence in walk order (Drain), so the two never disagree. While one
// BGL file is decoded, reader threads read what the decoder will need of the next files (its read
// plan, bgl/read_plan.h) into memory, with many reads in flight and within a fixed memory budget;
// the decoder takes those bytes when the file it opened is the one they came from. Everything
// else is read from the file as without read-ahead, so what a refresh decodes, reports and writes
// never depends on it.
//
// The readers and the decoder time how soon a file's first bytes arrive once it is opened. While
// they come at memory speed (the files are in the page cache), reading ahead would only read every
// file twice: then no file is read ahead, and the decoder's own reads tell when the disk is met.
// A refresh starts so, with no reader running: right after scenery was installed, its files are
// cached.
//
// Files the decoder has yet to come to, left to it or read ahead, are decoded ahead by threads of
// their own (bgl/decode_ahead.h), and by the decoder itself while it waits for its file; they wait
// for their turn as staged files (bgl/staged_file.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bgl/file_image.h"
#include "bgl/staged_file.h"
#include "env/scenery_walk.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

// Threads that decode ahead beside the walk's own decoder, which decodes ahead too while it waits:
// one for each further processor, up to three, for each holds a decoder's working storage.
int AheadDecoders();

struct ReadAheadLimits {
  int readers = 16;                           // reads in flight
  std::size_t budgetBytes = 4 * 1024 * 1024;  // for every file read ahead together
  std::size_t fileBytes = 2 * 1024 * 1024;    // for one file; the rest of it is read as it comes
  // Listed ahead of the decoder. A cold listing waits on the disk itself; room for many entries
  // keeps it going while the reads of earlier files are still in flight.
  std::size_t files = 1024;
  // A file whose first bytes arrived this soon after it was opened came from memory: the page
  // cache answers in a few microseconds, a disk takes tens of them even when it is a fast one.
  std::chrono::nanoseconds memoryFirstRead = std::chrono::microseconds(30);
  // For tests: called on the decoder's thread once the file's reading ahead is over, before the
  // decoder opens it.
  void (*taken)(std::string_view path) = nullptr;
  // Threads that decode files ahead, beside the decoder while it waits; 0: no file is decoded
  // ahead.
  int decoders = AheadDecoders();
  int stagedFiles = 16;  // files decoded ahead, waiting for their turn
};

class BglDecoder;

// One refresh's read-ahead over the folders it walks, in walk order. Its threads end when it is
// destroyed; nothing of it outlives it.
class ReadAhead {
 public:
  ReadAhead(Platform& platform, std::span<const WalkFolder> folders,
            const ReadAheadLimits& limits = {});
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Hands the listing to the sink in walk order, as ListFolders would, on the caller's thread.
  void Drain(ListingSink& sink);
  // The decoder's side, for the file Drain handed over last, which is `path`: the bytes read
  // ahead for it, or the file decoded ahead, or neither. They stay valid until Drain goes on.
  // While the file is still read or decoded ahead, `decoder` decodes later ones ahead meanwhile.
  struct Taken {
    const FileImage* image = nullptr;
    const StagedFile* staged = nullptr;
  };
  Taken Take(std::string_view path, BglDecoder& decoder);
  // No further file is to be read ahead (the airport table is full); the listing goes on.
  void StopReading();
  // The decoder opened a file it reads itself, and its first bytes came `firstRead` later.
  void Opened(std::chrono::steady_clock::duration firstRead);
  // Files decoded from their bytes read ahead, at their turn or ahead of it.
  std::uint64_t Served() const;

  // A thread's decoding ahead, until StopDecoding: with `decoder`, each time a staged file is free,
  // the first file listed that Drain has not come to, left to the decoder or read ahead.
  void DecodeAhead(BglDecoder& decoder);
  void StopDecoding();
  // Files decoded ahead so far, declined ones included.
  std::uint64_t DecodedAhead() const;

  class Pool;

 private:
  std::unique_ptr<Pool> pool_;
};

}  // namespace hangarscan
