// The refresh's files decoded side by side, applied in walk order. A lister thread lists the
// folders once, by the walk's rules; worker threads claim the next listed files, each read and
// decoded by a decoder of the worker's own into a result slot; at most a fixed number of slots
// is in flight. The walk's thread takes the same listing in order (Drain) and applies each file's
// result (bgl/result_applier.h), or decodes the file itself when no worker has it. A result is
// not used when the file changed since the worker read it, when a read of it failed or it could
// not be opened (the walk's own reading decides then), when it did not fit its slot, or when the
// table is full: the walk then decodes the file itself, or passes it as it would.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bgl/bgl_decoder.h"
#include "bgl/file_result.h"
#include "bgl/result_applier.h"
#include "bgl/saved_results.h"
#include "env/scenery_walk.h"
#include "platform/mutex.h"
#include "platform/platform.h"

namespace hangarscan {

struct PipelineLimits {
  // Each with a decoder; as many reads in flight. 0: two a processor, from 2 to 8.
  int workers = 0;
  int slots = 32;  // results in flight, ahead of the walk
  // For tests: called on the walk's thread at each file's turn, before its result is taken.
  void (*atTurn)(std::string_view path) = nullptr;
};

// What became of the files, for the benchmark and the tests.
struct PipelineCounts {
  std::uint64_t byWorkers = 0;  // files workers decoded, their results used or not
  std::uint64_t byWalk = 0;     // files the walk's thread decoded
  std::uint64_t reused = 0;     // files whose saved outcome was applied: no one read them
  // Results of workers not used, by reason: the walk decoded those files itself, or passed them.
  std::uint64_t changed = 0;     // the file changed, or could not be stamped
  std::uint64_t readFailed = 0;  // a read failed, or the file could not be opened
  std::uint64_t overflowed = 0;  // the result did not fit its slot
  std::uint64_t tableFull = 0;   // not used, nor decoded: the table was full
};

class FilePipeline {
 public:
  // A listed file whose key `saved` holds an outcome for is not read: that outcome is applied.
  FilePipeline(Platform& platform, std::span<const WalkFolder> folders, const DecoderParts& parts,
               const PipelineLimits& limits = {}, const SavedResults* saved = nullptr);
  // Stops and joins every thread of the pipeline.
  ~FilePipeline();
  FilePipeline(const FilePipeline&) = delete;
  FilePipeline& operator=(const FilePipeline&) = delete;

  // Hands the listing to the sink in walk order, as ListFolders would, on the caller's thread.
  // Its OnBglFile applies the file with ApplyFile.
  void Drain(ListingSink& sink);
  // Applies the file Drain handed over last, which is `path`, with `applier`.
  void ApplyFile(std::string_view path, ResultApplier& applier);
  PipelineCounts Counts() const;

 private:
  struct Entry {
    enum class Kind { Folder, File, Unlistable };
    Kind kind = Kind::File;
    int folder = 0;
    std::string path;
    int slot = -1;        // the slot a worker decodes it into
    bool walked = false;  // the walk's thread took it: no worker may
    bool keyed = false;   // the listing told its key
    FileKey key;
    int saved = -1;  // its entry in the saved results: no worker reads it
  };
  struct Slot {
    FileResult result;
    bool busy = false;  // a worker decodes into it, or its result waits
    bool done = false;  // its result is complete
  };
  class Lister;

  void List(Entry::Kind kind, int folder, std::string_view path, const FileKey* key = nullptr)
      EXCLUDES(mutex_);
  void Work() EXCLUDES(mutex_);
  Entry* Claim(int& slot) REQUIRES(mutex_);
  void SkipUnclaimable() REQUIRES(mutex_);
  void WakeWorker() REQUIRES(mutex_);
  bool Usable(std::string_view path, const FileResult& result, ResultApplier& applier)
      EXCLUDES(mutex_);
  Entry& At(std::uint64_t index) REQUIRES(mutex_) { return entries_[index - base_]; }
  Slot& SlotAt(int slot) REQUIRES(mutex_) { return slots_[static_cast<std::size_t>(slot)]; }

  Platform& platform_;
  std::vector<WalkFolder> folders_;
  DecoderParts parts_;
  PipelineLimits limits_;
  const SavedResults* saved_;
  std::size_t savedCursor_ = 0;  // the lister's
  mutable Mutex mutex_;
  // Workers wait for a file to claim; the walk for the next entry listed or its result. Each
  // change wakes only whom it concerns: one worker per file it lets be claimed.
  CondVar workToClaim_;
  CondVar walkCanGoOn_;
  std::deque<Entry> entries_ GUARDED_BY(mutex_);
  std::uint64_t base_ GUARDED_BY(mutex_) = 0;       // the index of entries_.front()
  std::uint64_t listed_ GUARDED_BY(mutex_) = 0;     // entries listed so far
  std::uint64_t current_ GUARDED_BY(mutex_) = 0;    // the entry the walk has, plus one
  std::uint64_t nextClaim_ GUARDED_BY(mutex_) = 0;  // no entry before it is to be claimed
  bool listingDone_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::vector<int> freeSlots_ GUARDED_BY(mutex_);
  PipelineCounts counts_ GUARDED_BY(mutex_);
  // A slot's flags are read and written through SlotAt each time, with the mutex held; its result
  // is its worker's while it is busy and not done, then the walk's.
  std::unique_ptr<Slot[]> slots_ GUARDED_BY(mutex_);
  std::thread lister_;
  std::vector<std::thread> workers_;
};

}  // namespace hangarscan
