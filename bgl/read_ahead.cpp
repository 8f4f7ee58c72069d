#include "bgl/read_ahead.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "bgl/bgl_decoder.h"
#include "bgl/file_tables.h"
#include "bgl/read_plan.h"

namespace hangarscan {

namespace {

// Where an entry of the listing stands. A file read ahead is surveyed (its regions found), then
// read once its turn at the budget comes; any other entry is done when listed.
enum class Stage {
  Free,       // the place holds no entry
  Listed,     // a file to read ahead
  Surveying,  // a reader finds its regions
  Surveyed,   // waits for its turn at the budget
  Reading,    // a reader reads its regions
  Done,       // its reading is over, or it is no file
  Left,       // a file left to the decoder, while reads come at memory speed
  Decoding,   // a left file that a thread decodes ahead
  Decoded,    // a file decoded ahead, staged for its turn
};

// One entry of the listing, in a ring of them.
struct Entry {
  enum class Kind { Folder, File, Unlistable };
  std::uint64_t sequence = 0;  // its place in the listing
  Kind kind = Kind::File;
  int folder = 0;    // Folder: the index of the folder whose walk begins
  std::string path;  // File: the file; Unlistable: the folder
  Stage stage = Stage::Free;
  FileImage image;
  std::size_t bytes = 0;         // its regions' bytes, once surveyed
  BinaryInFile file;             // open from its survey to the end of its reading
  std::uint64_t block = 0;       // of the read-ahead's buffer, while image.bytes lies in it
  bool usable = false;           // the image holds the file's plan as it stood
  StagedFile* staged = nullptr;  // Decoding, Decoded: where its lines go
};

// A reader, or a thread that decodes ahead, works on the entry: its path, image and staged file
// are that thread's until it is done.
bool Busy(const Entry& entry) {
  return entry.stage == Stage::Surveying || entry.stage == Stage::Reading ||
         entry.stage == Stage::Decoding;
}

// A file that may be decoded ahead: left to the decoder, or read ahead as it stood.
bool ToDecodeAhead(const Entry& entry) {
  return entry.kind == Entry::Kind::File &&
         (entry.stage == Stage::Left || (entry.stage == Stage::Done && entry.usable));
}

// Nothing more is done with the entry ahead: the decoder may take it.
bool Over(const Entry& entry) {
  return entry.stage == Stage::Done || entry.stage == Stage::Left || entry.stage == Stage::Decoded;
}

// Whether the entry waits for no turn at the budget: it took its bytes, or needs none.
bool TakesNoTurn(const Entry& entry) {
  return Over(entry) || entry.stage == Stage::Reading || entry.stage == Stage::Decoding;
}

// Finds a file's regions: reads its tables and notes what the plan needs, up to a number of
// bytes, the regions an image holds, and the end of the file.
class Survey final : public ReadPlanReader {
 public:
  Survey(BinaryInFile& file, FileImage& image, std::size_t maxBytes)
      : file_(file), image_(image), maxBytes_(maxBytes) {}

  std::span<const std::uint8_t> Table(std::uint64_t offset, std::uint32_t count) override {
    if (count > scratch_.size() || !Note(offset, count)) return {};
    const std::size_t read = file_.ReadAt(offset, scratch_.data(), count);
    if (!firstRead_) firstRead_ = std::chrono::steady_clock::now();
    return std::span(scratch_).first(read);
  }
  bool Data(std::uint64_t offset, std::uint32_t count) override { return Note(offset, count); }

  std::size_t Bytes() const { return bytes_; }
  // When the file's first bytes arrived; none when nothing was read.
  std::optional<std::chrono::steady_clock::time_point> FirstRead() const { return firstRead_; }

 private:
  // Keeps [offset, offset + count) within the file; false when it does not fit.
  bool Note(std::uint64_t offset, std::uint64_t count) {
    const std::uint64_t size = image_.stamp.size;
    if (offset >= size || count == 0) return true;
    const std::uint64_t end = offset + std::min(count, size - offset);
    FileImage::Region* last =
        image_.regionCount > 0 ? &image_.regions[image_.regionCount - 1] : nullptr;
    if (last != nullptr && last->offset <= offset && offset <= last->offset + last->size) {
      const std::uint64_t grown = std::max(end, last->offset + last->size) - last->offset;
      if (bytes_ + (grown - last->size) > maxBytes_) return false;
      bytes_ += grown - last->size;
      last->size = grown;
      return true;
    }
    if (image_.regionCount == FileImage::kRegions || bytes_ + (end - offset) > maxBytes_)
      return false;
    image_.regions[image_.regionCount++] = {offset, end - offset, bytes_};
    bytes_ += end - offset;
    return true;
  }

  BinaryInFile& file_;
  FileImage& image_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::optional<std::chrono::steady_clock::time_point> firstRead_;
  std::array<std::uint8_t, kMaxSections * kSectionPointerBytes> scratch_;
  static_assert(kSubSecPtrEntries * kSubSecPtrBytes <= kMaxSections * kSectionPointerBytes);
};

bool ReadRegions(BinaryInFile& file, const FileImage& image, std::uint8_t* bytes) {
  for (int i = 0; i < image.regionCount; ++i) {
    const FileImage::Region& region = image.regions[i];
    const auto size = static_cast<std::size_t>(region.size);
    if (file.ReadAt(region.offset, bytes + region.at, size) != size) return false;
  }
  return true;
}

}  // namespace

// The files count as cached while this many of the last kReadsWatched first reads came from
// memory: a read slowed by the scheduler now and then does not undo it.
constexpr int kReadsWatched = 16;
constexpr std::array<bool, kReadsWatched> WatchedFromMemory() {
  std::array<bool, kReadsWatched> watched;
  watched.fill(true);
  return watched;
}
// Files surveyed and still open, waiting for their turn: well within what a process may hold open
// on any system.
constexpr std::uint64_t kSurveyedAhead = 64;
constexpr int kCachedReads = 12;
// Files beyond the one the decoder has that are decoded ahead, at most.
constexpr std::uint64_t kDecodedAhead = 64;

// The listing's entries, in room taken once and made as the listing first reaches them, where
// they stay: a tree of few files touches little of the room, none of it is touched on the
// caller's thread before the scout starts, and all of it goes back at the end.
class EntryRing {
 public:
  explicit EntryRing(std::size_t capacity)
      : capacity_(std::max<std::size_t>(capacity, 1)), entries_(allocator_.allocate(capacity_)) {}
  ~EntryRing() {
    std::destroy_n(entries_, made_);
    allocator_.deallocate(entries_, capacity_);
  }
  EntryRing(const EntryRing&) = delete;
  EntryRing& operator=(const EntryRing&) = delete;

  std::size_t Capacity() const { return capacity_; }
  bool Full() const { return made_ == capacity_; }
  // The entry of a place in the listing that was reached.
  Entry& operator[](std::uint64_t sequence) { return entries_[sequence % capacity_]; }
  // The next entry, in a place the listing has yet to reach; !Full() must hold.
  Entry& Make() { return *std::construct_at(entries_ + made_++); }

 private:
  std::allocator<Entry> allocator_;
  std::size_t capacity_;
  Entry* entries_;
  std::size_t made_ = 0;
};

// One buffer for every file read ahead, allocated once and used round and round: a file's bytes
// are taken at the head in walk order and given back as the decoder passes the file, so no file
// costs an allocation or fresh pages. Blocks are given back out of order only now and then; the
// tail moves past them once the older ones are back too.
class ByteRing {
 public:
  ByteRing(std::size_t capacity, std::size_t blocks)
      // Not cleared: only the pages the files are read into are ever touched.
      : bytes_(new std::uint8_t[std::max<std::size_t>(capacity, 1)]),
        capacity_(capacity),
        blocks_(std::max<std::size_t>(blocks, 1)) {}

  bool Fits(std::size_t size) const { return Place(size).has_value(); }

  // A block of `size` bytes; Fits(size) must hold. The number is what Give takes back.
  std::uint8_t* Take(std::size_t size, std::uint64_t& number) {
    const std::size_t at = *Place(size);
    number = taken_++;
    blocks_[number % blocks_.size()] = {at, size, false};
    head_ = at + size;
    return bytes_.get() + at;
  }

  void Give(std::uint64_t number) {
    blocks_[number % blocks_.size()].given = true;
    while (given_ < taken_ && blocks_[given_ % blocks_.size()].given)
      ++given_;
    if (given_ == taken_) head_ = 0;
  }

 private:
  struct Block {
    std::size_t at;
    std::size_t size;
    bool given;
  };

  // Where a block of `size` bytes would go: after the head, or from the start when the blocks in
  // use leave room there.
  std::optional<std::size_t> Place(std::size_t size) const {
    if (taken_ - given_ >= blocks_.size()) return std::nullopt;
    if (given_ == taken_) return size <= capacity_ ? std::optional<std::size_t>(0) : std::nullopt;
    const std::size_t tail = blocks_[given_ % blocks_.size()].at;
    if (head_ > tail || (head_ == tail && taken_ == given_)) {
      if (capacity_ - head_ >= size) return head_;
      if (tail >= size) return 0;
      return std::nullopt;
    }
    return tail - head_ >= size ? std::optional<std::size_t>(head_) : std::nullopt;
  }

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_;
  std::vector<Block> blocks_;
  std::uint64_t taken_ = 0;
  std::uint64_t given_ = 0;  // blocks before it are all given back
  std::size_t head_ = 0;     // the end of the block taken last
};

class ReadAhead::Pool {
 public:
  Pool(Platform& platform, std::span<const WalkFolder> folders, const ReadAheadLimits& limits)
      : platform_(platform),
        folders_(folders.begin(), folders.end()),
        limits_(limits),
        ring_(limits.files),
        refill_(std::max<std::size_t>(ring_.Capacity() / 4, 1)),
        buffer_(limits.budgetBytes, ring_.Capacity()),
        // Not cleared: a staged file touches only the pages its lines are written to.
        staged_(new StagedFile[static_cast<std::size_t>(std::max(limits.stagedFiles, 1))]) {
    for (int i = 0; i < std::max(limits.stagedFiles, 1); ++i)
      freeStaged_.push_back(&staged_[static_cast<std::size_t>(i)]);
    refillStaged_ = std::max<std::size_t>(freeStaged_.size() / 4, 1);
    limits_.readers = std::max(limits_.readers, 1);
    // A file's bytes must fit the budget once every file before it gave its own back.
    limits_.fileBytes = std::min(limits_.fileBytes, limits_.budgetBytes);
  }

  void Start() {
    scout_ = std::thread([this] { Scout(); });
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      for (std::condition_variable* wake : {&scoutWake_, &workWake_, &decoderWake_, &aheadWake_})
        wake->notify_all();
    }
    scout_.join();
    for (std::thread& reader : readers_)
      reader.join();
  }

  void StopReading() {
    const std::lock_guard lock(mutex_);
    stopReading_ = true;
  }

  std::uint64_t Served() {
    const std::lock_guard lock(mutex_);
    return served_;
  }
  std::uint64_t DecodedAhead() {
    const std::lock_guard lock(mutex_);
    return decodedAhead_;
  }

  void Drain(ListingSink& sink);

  Taken Take(std::string_view path, BglDecoder& decoder) {
    const Taken taken = TakeEntry(path, decoder);
    if (limits_.taken != nullptr) limits_.taken(path);
    return taken;
  }

  void DecodeAhead(BglDecoder& decoder);
  void StopDecoding() {
    const std::lock_guard lock(mutex_);
    stopDecoding_ = true;
    aheadWake_.notify_all();
  }

  void Opened(std::chrono::steady_clock::duration firstRead) {
    const std::lock_guard lock(mutex_);
    Observe(firstRead);
  }

 private:
  class ScoutWalker;

  Entry& At(std::uint64_t sequence) { return ring_[sequence]; }
  // The place of the next entry to list; null while it holds an entry not yet given up.
  Entry* PlaceToList() {
    if (!ring_.Full()) return &ring_.Make();
    Entry& place = At(listed_);
    return place.stage == Stage::Free ? &place : nullptr;
  }

  // The scout, once it waits for the ring, goes on when a quarter of it is free, not at every
  // entry passed: one wake for many entries.
  bool RoomForScout() {
    return (!ring_.Full() || At(listed_).stage == Stage::Free) &&
           listed_ - releasedUpTo_ + refill_ <= ring_.Capacity();
  }

  void Release(Entry& entry) {
    if (entry.image.bytes != nullptr) buffer_.Give(entry.block);
    entry.image.bytes = nullptr;
    if (entry.staged != nullptr) {
      freeStaged_.push_back(entry.staged);
      entry.staged = nullptr;
      // Threads that wait for a staged file wake once a quarter of them is free: one wake for
      // many files.
      if (aheadWaiting_ > 0 && freeStaged_.size() == refillStaged_) aheadWake_.notify_all();
    }
    entry.file.Close();
    entry.stage = Stage::Free;
    WakeReaderIfDue();
    if (scoutWaits_ && RoomForScout()) scoutWake_.notify_one();
  }

  // Gives up the entries the decoder passed that no reader works on; a reader gives up its own.
  void ReleasePassed() {
    const std::uint64_t end = std::min(firstWanted_, listed_);
    for (; releasedUpTo_ < end; ++releasedUpTo_) {
      Entry& entry = At(releasedUpTo_);
      if (entry.sequence == releasedUpTo_ && entry.stage != Stage::Free && !Busy(entry))
        Release(entry);
    }
  }

  // Whether a file is to be read ahead: not once the table is full, nor while reads come at
  // memory speed, when the decoder reads as fast itself.
  bool Wanted() const { return !stopReading_ && fastReads_ < kCachedReads; }

  void Observe(std::chrono::steady_clock::duration firstRead) {
    const bool wanted = Wanted();
    bool& watched = watched_[observed_++ % kReadsWatched];
    fastReads_ -= watched ? 1 : 0;
    watched = firstRead <= limits_.memoryFirstRead;
    fastReads_ += watched ? 1 : 0;
    if (!wanted && Wanted()) ReadLeftFiles();
  }

  // Readers start the first time the disk is met: a refresh of cached files starts none.
  void StartReaders() {
    if (!readers_.empty() || stopping_) return;
    for (int i = 0; i < limits_.readers; ++i)
      readers_.emplace_back([this] { Read(); });
  }

  // The disk is met again: the files listed meanwhile that the decoder has not come to are read
  // ahead after all, those after every file that took its bytes, so the budget is still taken
  // in walk order.
  void ReadLeftFiles() {
    StartReaders();
    const std::uint64_t from = std::max({firstWanted_, handedOver_, reservedUpTo_});
    for (std::uint64_t s = from; s < listed_; ++s) {
      if (At(s).stage == Stage::Left) At(s).stage = Stage::Listed;
    }
    nextToSurvey_ = std::min(nextToSurvey_, from);
    turn_ = std::min(turn_, from);
    AdvanceTurn();
    workWake_.notify_all();
  }

  // Budget is taken in walk order, so that no file waits for what later files hold: the turn is
  // the first entry the decoder has not passed that has yet to take its bytes.
  void AdvanceTurn() {
    const std::uint64_t before = turn_;
    turn_ = std::max(turn_, firstWanted_);
    while (turn_ < listed_ && TakesNoTurn(At(turn_)))
      ++turn_;
    if (turn_ != before) {
      WakeReaderForWork();
    } else {
      WakeReaderIfDue();
    }
  }
  // The entry whose turn it is, when it is surveyed and its bytes fit; null for none.
  Entry* Due() {
    if (turn_ >= listed_) return nullptr;
    Entry& entry = At(turn_);
    return entry.stage == Stage::Surveyed && buffer_.Fits(entry.bytes) ? &entry : nullptr;
  }
  void WakeReaderIfDue() {
    if (Due() != nullptr) workWake_.notify_one();
  }
  // The turn moved: a reader may survey files that were too far ahead of it.
  void WakeReaderForWork() {
    if (Due() != nullptr || NextToSurvey() != nullptr) workWake_.notify_one();
  }

  // The next entry to survey, past those the decoder passed; null for none. A surveyed file stays
  // open until it is read, so no more than kSurveyedAhead files beyond the turn are surveyed.
  Entry* NextToSurvey() {
    nextToSurvey_ = std::max(nextToSurvey_, firstWanted_);
    while (nextToSurvey_ < listed_ && At(nextToSurvey_).stage != Stage::Listed)
      ++nextToSurvey_;
    return nextToSurvey_ < listed_ && nextToSurvey_ < turn_ + kSurveyedAhead ? &At(nextToSurvey_)
                                                                             : nullptr;
  }

  // The decoder waits for the entry it handed over last, or for the listing.
  void WakeDecoder() {
    if (decoderWaits_) decoderWake_.notify_one();
  }

  // The next entry to decode ahead, when there are decoders and a free staged file; null for none.
  // Only files near the decoder are: one further ahead would only wait longer for its turn.
  Entry* Decodable() {
    if (limits_.decoders == 0 || freeStaged_.empty() || stopReading_) return nullptr;
    nextToDecode_ = std::max(nextToDecode_, handedOver_);
    const std::uint64_t end = std::min(listed_, handedOver_ + kDecodedAhead);
    while (nextToDecode_ < end && !ToDecodeAhead(At(nextToDecode_)))
      ++nextToDecode_;
    return nextToDecode_ < end ? &At(nextToDecode_) : nullptr;
  }
  // A thread may decode the entry ahead now.
  void Ready(const Entry& entry) {
    nextToDecode_ = std::min(nextToDecode_, entry.sequence);
    if (aheadWaiting_ > 0 && !freeStaged_.empty()) aheadWake_.notify_one();
  }

  Taken TakeEntry(std::string_view path, BglDecoder& decoder);
  void DecodeEntry(std::unique_lock<std::mutex>& lock, Entry& entry, BglDecoder& decoder);
  void Scout();
  bool List(Entry::Kind kind, int folder, std::string_view path);
  void Read();
  void SurveyEntry(std::unique_lock<std::mutex>& lock, Entry& entry);
  void ReadEntry(std::unique_lock<std::mutex>& lock, Entry& entry);
  void Finish(Entry& entry, Stage outcome = Stage::Done);

  Platform& platform_;
  std::vector<WalkFolder> folders_;
  ReadAheadLimits limits_;
  std::mutex mutex_;
  // Each waits for its own: the scout for room in the ring, readers for a file to survey or to
  // read, the decoder for its entry.
  std::condition_variable scoutWake_;
  std::condition_variable workWake_;
  std::condition_variable decoderWake_;
  std::condition_variable aheadWake_;  // threads that decode ahead, for a file and a staged one
  EntryRing ring_;
  std::size_t refill_;
  std::uint64_t listed_ = 0;        // entries the scout listed
  std::uint64_t nextToSurvey_ = 0;  // the next entry a reader surveys
  std::uint64_t turn_ = 0;          // the entry whose turn at the budget it is
  std::uint64_t reservedUpTo_ = 0;  // entries before it took their bytes, or never will
  std::uint64_t firstWanted_ = 0;   // entries before it were passed by the decoder
  std::uint64_t releasedUpTo_ = 0;
  std::uint64_t handedOver_ = 0;  // entries Drain handed over; the decoder has the last one
  std::uint64_t served_ = 0;
  std::uint64_t decodedAhead_ = 0;
  std::uint64_t nextToDecode_ = 0;  // entries before it are no files left to decode ahead
  ByteRing buffer_;                 // the budget: where the files read ahead are read into
  std::unique_ptr<StagedFile[]> staged_;
  std::vector<StagedFile*> freeStaged_;
  std::size_t refillStaged_;
  int aheadWaiting_ = 0;  // threads that decode ahead, waiting
  // The last first reads: true when from memory. A refresh starts as if its files were cached,
  // as they are right after scenery was installed; the decoder's first reads from a disk start
  // the reading ahead.
  std::array<bool, kReadsWatched> watched_ = WatchedFromMemory();
  std::uint64_t observed_ = 0;
  int fastReads_ = kReadsWatched;  // of watched_
  bool scouted_ = false;           // the scout listed everything
  bool scoutWaits_ = false;
  bool decoderWaits_ = false;
  bool stopping_ = false;
  bool stopReading_ = false;
  bool stopDecoding_ = false;
  std::thread scout_;
  std::vector<std::thread> readers_;
};

// Lists what the walk will hand over, by the walk's own rules, reporting nothing itself.
class ReadAhead::Pool::ScoutWalker final : public ListingSink {
 public:
  explicit ScoutWalker(Pool& pool) : pool_(pool) {}

  void OnFolder(int index) override { goOn_ = pool_.List(Entry::Kind::Folder, index, {}); }
  void OnBglFile(std::string_view path) override { goOn_ = pool_.List(Entry::Kind::File, 0, path); }
  void OnUnlistable(const std::string& folder) override {
    goOn_ = pool_.List(Entry::Kind::Unlistable, 0, folder);
  }
  bool GoOn() override { return goOn_; }

 private:
  Pool& pool_;
  bool goOn_ = true;
};

void ReadAhead::Pool::Scout() {
  ScoutWalker walker(*this);
  ListFolders(platform_, folders_, walker);
  const std::lock_guard lock(mutex_);
  scouted_ = true;
  WakeDecoder();
}

// Adds the next entry of the listing once there is room for it; false when stopping.
bool ReadAhead::Pool::List(Entry::Kind kind, int folder, std::string_view path) {
  std::unique_lock lock(mutex_);
  Entry* place = PlaceToList();
  if (place == nullptr) {
    scoutWaits_ = true;
    scoutWake_.wait(lock, [this] { return stopping_ || RoomForScout(); });
    scoutWaits_ = false;
    place = &At(listed_);
  }
  if (stopping_) return false;
  Entry& entry = *place;
  entry.sequence = listed_++;
  entry.kind = kind;
  entry.folder = folder;
  entry.path.assign(path);
  entry.image.bytes = nullptr;
  entry.image.regionCount = 0;
  entry.usable = false;
  // An entry no reader reads is over at once: it wakes no reader and takes no turn.
  if (kind != Entry::Kind::File) {
    entry.stage = Stage::Done;
  } else {
    entry.stage = Wanted() ? Stage::Listed : Stage::Left;
  }
  if (entry.stage == Stage::Listed) workWake_.notify_one();
  if (entry.stage == Stage::Left) Ready(entry);
  AdvanceTurn();
  WakeDecoder();
  return true;
}

// Each reader reads the bytes of the file whose turn it is, as soon as they fit, else surveys the
// next file: a reader never waits for a turn while there are files to survey.
void ReadAhead::Pool::Read() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (Entry* due = Due()) {
      ReadEntry(lock, *due);
    } else if (Entry* next = NextToSurvey()) {
      ++nextToSurvey_;
      SurveyEntry(lock, *next);
    } else {
      workWake_.wait(lock);
    }
  }
}

// Finds the entry's regions, the lock released meanwhile; reads that came at memory speed leave
// the file to the decoder.
void ReadAhead::Pool::SurveyEntry(std::unique_lock<std::mutex>& lock, Entry& entry) {
  if (!Wanted()) return Finish(entry, Stage::Left);
  entry.stage = Stage::Surveying;
  FileImage& image = entry.image;
  // While the entry is busy, no other thread changes its path or image.
  lock.unlock();
  BinaryInFile& file = entry.file;
  const auto opening = std::chrono::steady_clock::now();
  const bool surveyed = file.Open(entry.path) && file.Stamp(image.stamp);
  std::size_t bytes = 0;
  std::optional<std::chrono::steady_clock::time_point> firstRead;
  if (surveyed) {
    Survey survey(file, image, limits_.fileBytes);
    FollowReadPlan(survey);
    bytes = survey.Bytes();
    firstRead = survey.FirstRead();
  }
  lock.lock();
  if (firstRead) Observe(*firstRead - opening);
  if (!surveyed || entry.sequence < firstWanted_) return Finish(entry);
  entry.bytes = bytes;
  entry.stage = Stage::Surveyed;
  WakeReaderIfDue();
}

// Reads the regions of the entry whose turn it is into its bytes of the budget, the lock released
// meanwhile, from the file its survey left open.
void ReadAhead::Pool::ReadEntry(std::unique_lock<std::mutex>& lock, Entry& entry) {
  entry.stage = Stage::Reading;
  std::uint8_t* into = buffer_.Take(entry.bytes, entry.block);
  entry.image.bytes = into;
  reservedUpTo_ = entry.sequence + 1;
  ++turn_;
  AdvanceTurn();
  lock.unlock();
  const FileImage& image = entry.image;
  FileStamp after;
  const bool usable =
      ReadRegions(entry.file, image, into) && entry.file.Stamp(after) && after == image.stamp;
  lock.lock();
  entry.usable = usable;
  Finish(entry);
}

// The entry's reading is over: the decoder may take it, or it goes back when it was passed.
void ReadAhead::Pool::Finish(Entry& entry, Stage outcome) {
  entry.file.Close();
  entry.stage = outcome;
  if (ToDecodeAhead(entry)) Ready(entry);
  if (entry.sequence < firstWanted_) Release(entry);
  AdvanceTurn();
  if (entry.sequence + 1 == handedOver_) WakeDecoder();
}

void ReadAhead::Pool::Drain(ListingSink& sink) {
  for (std::uint64_t sequence = 0;; ++sequence) {
    std::unique_lock lock(mutex_);
    // The entries before this one are passed: their bytes go back to the budget.
    firstWanted_ = sequence;
    ReleasePassed();
    AdvanceTurn();
    decoderWaits_ = true;
    decoderWake_.wait(lock, [&] { return stopping_ || scouted_ || listed_ > sequence; });
    decoderWaits_ = false;
    if (listed_ <= sequence) return;
    handedOver_ = sequence + 1;
    Entry& entry = At(sequence);
    const Entry::Kind kind = entry.kind;
    const int folder = entry.folder;
    // The entry stays listed, its path unchanged, until Drain passes it.
    const std::string_view path = entry.path;
    lock.unlock();
    switch (kind) {
      case Entry::Kind::Folder:
        sink.OnFolder(folder);
        break;
      case Entry::Kind::File:
        sink.OnBglFile(path);
        break;
      case Entry::Kind::Unlistable:
        sink.OnUnlistable(entry.path);
        break;
    }
  }
}

// Waits for the file's reading or decoding ahead to be over, decoding others ahead meanwhile.
ReadAhead::Taken ReadAhead::Pool::TakeEntry(std::string_view path, BglDecoder& decoder) {
  std::unique_lock lock(mutex_);
  if (handedOver_ == 0) return {};
  const std::uint64_t current = handedOver_ - 1;
  Entry& entry = At(current);
  if (entry.sequence != current || entry.stage == Stage::Free || entry.path != path) return {};
  while (!stopping_ && !Over(entry)) {
    if (Entry* ahead = Decodable()) {
      DecodeEntry(lock, *ahead, decoder);
      continue;
    }
    decoderWaits_ = true;
    decoderWake_.wait(lock);
    decoderWaits_ = false;
  }
  if (stopping_) return {};
  const FileImage* image = entry.usable ? &entry.image : nullptr;
  if (image != nullptr) ++served_;
  return {image, entry.stage == Stage::Decoded ? entry.staged : nullptr};
}

void ReadAhead::Pool::DecodeAhead(BglDecoder& decoder) {
  std::unique_lock lock(mutex_);
  while (!stopping_ && !stopDecoding_) {
    if (Entry* entry = Decodable()) {
      DecodeEntry(lock, *entry, decoder);
    } else {
      ++aheadWaiting_;
      aheadWake_.wait(lock);
      --aheadWaiting_;
    }
  }
}

// Decodes the entry ahead into a free staged file, the lock released meanwhile.
void ReadAhead::Pool::DecodeEntry(std::unique_lock<std::mutex>& lock, Entry& entry,
                                  BglDecoder& decoder) {
  const FileImage* image = entry.usable ? &entry.image : nullptr;
  entry.stage = Stage::Decoding;
  entry.staged = freeStaged_.back();
  freeStaged_.pop_back();
  ++nextToDecode_;
  lock.unlock();
  decoder.DecodeAhead(entry.path, image, *entry.staged);
  lock.lock();
  ++decodedAhead_;
  entry.stage = Stage::Decoded;
  if (entry.sequence < firstWanted_) Release(entry);
  if (entry.sequence + 1 == handedOver_) WakeDecoder();
}

int AheadDecoders() {
  constexpr unsigned kMostDecoders = 3;
  const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::min(processors > 1 ? processors - 1 : 0, kMostDecoders));
}

ReadAhead::ReadAhead(Platform& platform, std::span<const WalkFolder> folders,
                     const ReadAheadLimits& limits)
    : pool_(std::make_unique<Pool>(platform, folders, limits)) {
  pool_->Start();
}

ReadAhead::~ReadAhead() {
  pool_->Stop();
}

void ReadAhead::Drain(ListingSink& sink) {
  pool_->Drain(sink);
}

ReadAhead::Taken ReadAhead::Take(std::string_view path, BglDecoder& decoder) {
  return pool_->Take(path, decoder);
}

void ReadAhead::DecodeAhead(BglDecoder& decoder) {
  pool_->DecodeAhead(decoder);
}

void ReadAhead::StopDecoding() {
  pool_->StopDecoding();
}

std::uint64_t ReadAhead::DecodedAhead() const {
  return pool_->DecodedAhead();
}

void ReadAhead::StopReading() {
  pool_->StopReading();
}

std::uint64_t ReadAhead::Served() const {
  return pool_->Served();
}

void ReadAhead::Opened(std::chrono::steady_clock::duration firstRead) {
  pool_->Opened(firstRead);
}

}  // namespace hangarscan
