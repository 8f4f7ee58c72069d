#include "bgl/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "bgl/file_tables.h"
#include "bgl/read_plan.h"

namespace hangarscan {

std::optional<std::span<const std::uint8_t>> FileImage::Find(std::uint64_t offset,
                                                             std::size_t count) const {
  if (offset >= stamp.size) return std::span<const std::uint8_t>();
  const std::uint64_t end = offset + std::min<std::uint64_t>(count, stamp.size - offset);
  for (int i = 0; i < regionCount; ++i) {
    const Region& region = regions[i];
    if (region.offset <= offset && end <= region.offset + region.size) {
      return std::span<const std::uint8_t>(bytes + region.at + (offset - region.offset),
                                           static_cast<std::size_t>(end - offset));
    }
  }
  return std::nullopt;
}

namespace {

// One entry of the listing, in a ring of them.
struct Entry {
  enum class Kind { Folder, File, Unlistable };
  std::uint64_t sequence = 0;  // its place in the listing
  Kind kind = Kind::File;
  int folder = 0;    // Folder: the index of the folder whose walk begins
  std::string path;  // File: the file; Unlistable: the folder
  FileImage image;
  std::uint64_t block = 0;  // of the read-ahead's buffer, while image.bytes lies in it
  bool listed = false;      // holds an entry of the listing; false once released
  bool busy = false;        // a reader works on it
  bool done = false;        // its reading is over, whatever came of it
  bool usable = false;      // the image holds the file's plan as it stood
};

// Finds a file's regions: reads its tables and notes what the plan needs, up to a number of
// bytes, the regions an image holds, and the end of the file.
class Survey final : public ReadPlanReader {
 public:
  Survey(BinaryInFile& file, FileImage& image, std::size_t maxBytes)
      : file_(file), image_(image), maxBytes_(maxBytes) {}

  std::span<const std::uint8_t> Table(std::uint64_t offset, std::uint32_t count) override {
    if (count > scratch_.size() || !Note(offset, count) || !file_.Seek(offset)) return {};
    return std::span(scratch_).first(file_.Read(scratch_.data(), count));
  }
  bool Data(std::uint64_t offset, std::uint32_t count) override { return Note(offset, count); }

  std::size_t Bytes() const { return bytes_; }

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
  std::array<std::uint8_t, kMaxSections * kSectionPointerBytes> scratch_;
  static_assert(kSubSecPtrEntries * kSubSecPtrBytes <= kMaxSections * kSectionPointerBytes);
};

bool ReadRegions(BinaryInFile& file, FileImage& image, std::uint8_t* bytes) {
  for (int i = 0; i < image.regionCount; ++i) {
    const FileImage::Region& region = image.regions[i];
    const auto size = static_cast<std::size_t>(region.size);
    if (!file.Seek(region.offset) || file.Read(bytes + region.at, size) != size) return false;
  }
  return true;
}

}  // namespace

// A read of a file's plan that took no longer than this, plus this much a byte, came from memory:
// a disk takes longer for its first read alone, and the page cache copies a gigabyte a second
// even on a busy machine.
constexpr auto kMemoryReadBase = std::chrono::microseconds(250);
constexpr double kMemoryReadNanosecondsPerByte = 2.0;
// The files count as cached while this many of the last kReadsWatched reads came from memory: a
// read slowed by the scheduler now and then does not undo it.
constexpr int kReadsWatched = 16;
constexpr int kCachedReads = 12;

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
        ring_(std::max<std::size_t>(limits.files, 1)),
        buffer_(limits.budgetBytes, ring_.size()) {
    limits_.readers = std::max(limits_.readers, 1);
  }

  void Start() {
    scout_ = std::thread([this] { Scout(); });
    for (int i = 0; i < limits_.readers; ++i)
      readers_.emplace_back([this] { Read(); });
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      for (std::condition_variable* wake : {&scoutWake_, &workWake_, &ticketWake_, &decoderWake_})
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

  void Drain(ListingSink& sink);

  const FileImage* Take(std::string_view path) {
    const FileImage* image = TakeImage(path);
    if (limits_.taken != nullptr) limits_.taken(path);
    return image;
  }

 private:
  class ScoutWalker;

  Entry& At(std::uint64_t sequence) { return ring_[sequence % ring_.size()]; }

  void Release(Entry& entry) {
    if (entry.image.bytes != nullptr) buffer_.Give(entry.block);
    entry.image.bytes = nullptr;
    entry.listed = false;
    ticketWake_.notify_all();
    scoutWake_.notify_one();
  }

  // Gives up the entries before the decoder's place that it or their reader need no more.
  void ReleasePassed() {
    const std::uint64_t end = std::min(firstWanted_, listed_);
    for (; releasedUpTo_ < end; ++releasedUpTo_) {
      Entry& entry = At(releasedUpTo_);
      if (entry.sequence == releasedUpTo_ && entry.listed && entry.done) Release(entry);
    }
  }

  // Whether a reader reads the entry's file ahead: not once the table is full, and while reads
  // come at memory speed only one file in kProbeEvery.
  bool Wanted(const Entry& entry) const {
    return entry.kind == Entry::Kind::File && !stopReading_ &&
           (!Cached() || entry.sequence % kProbeEvery == 0);
  }
  bool Cached() const { return std::count(watched_.begin(), watched_.end(), true) >= kCachedReads; }
  void Observe(std::chrono::steady_clock::duration took, std::size_t bytes) {
    const auto limit =
        kMemoryReadBase + std::chrono::nanoseconds(static_cast<std::int64_t>(
                              static_cast<double>(bytes) * kMemoryReadNanosecondsPerByte));
    watched_[observed_++ % kReadsWatched] = took <= limit;
  }

  const FileImage* TakeImage(std::string_view path);
  void Scout();
  bool List(Entry::Kind kind, int folder, std::string_view path);
  void SkipDone();
  // The entry whose turn at the budget it is: entries over without a read take none.
  std::uint64_t Turn() {
    std::uint64_t turn = std::max(nextToReserve_, firstWanted_);
    while (turn < listed_ && At(turn).done && !At(turn).busy)
      ++turn;
    return turn;
  }
  void Read();
  void ReadEntry(std::unique_lock<std::mutex>& lock, Entry& entry);

  Platform& platform_;
  std::vector<WalkFolder> folders_;
  ReadAheadLimits limits_;
  std::mutex mutex_;
  // Each waits for its own: the scout for a free place in the ring, readers for an entry to read
  // and for their turn at the budget, the decoder for its entry.
  std::condition_variable scoutWake_;
  std::condition_variable workWake_;
  std::condition_variable ticketWake_;
  std::condition_variable decoderWake_;
  std::vector<Entry> ring_;
  std::uint64_t listed_ = 0;         // entries the scout listed
  std::uint64_t nextToRead_ = 0;     // the next entry a reader takes
  std::uint64_t nextToReserve_ = 0;  // budget is reserved in walk order, so none waits for later
  std::uint64_t firstWanted_ = 0;    // entries before it were passed by the decoder
  std::uint64_t releasedUpTo_ = 0;
  std::uint64_t current_ = 0;  // the entry Drain handed over last
  std::uint64_t served_ = 0;
  ByteRing buffer_;  // the budget: where the files read ahead are read into
  std::array<bool, kReadsWatched> watched_{};  // the last reads: true when from memory
  std::uint64_t observed_ = 0;
  bool scouted_ = false;  // the scout listed everything
  bool stopping_ = false;
  bool stopReading_ = false;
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
  decoderWake_.notify_one();
}

// Adds the next entry of the listing once its place in the ring is free; false when stopping.
bool ReadAhead::Pool::List(Entry::Kind kind, int folder, std::string_view path) {
  std::unique_lock lock(mutex_);
  Entry& entry = At(listed_);
  scoutWake_.wait(lock, [&] { return stopping_ || (!entry.listed && !entry.busy); });
  if (stopping_) return false;
  entry.sequence = listed_++;
  entry.kind = kind;
  entry.folder = folder;
  entry.path.assign(path);
  entry.image.bytes = nullptr;
  entry.listed = true;
  entry.usable = false;
  entry.image.regionCount = 0;
  // An entry no reader reads is over at once: it takes no reader's time and no turn at the
  // budget.
  entry.done = !Wanted(entry);
  if (entry.done) {
    SkipDone();
  } else {
    workWake_.notify_one();
  }
  decoderWake_.notify_one();
  return true;
}

// Moves the turn at the budget past the entries that are over without a read.
void ReadAhead::Pool::SkipDone() {
  const std::uint64_t before = nextToReserve_;
  while (nextToReserve_ < listed_ &&
         (At(nextToReserve_).done || At(nextToReserve_).sequence != nextToReserve_))
    ++nextToReserve_;
  if (nextToReserve_ != before) ticketWake_.notify_all();
}

void ReadAhead::Pool::Read() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Entries over without a read are passed over; so is one whose place in the ring another
    // took meanwhile, once the decoder passed it.
    workWake_.wait(lock, [this] {
      while (nextToRead_ < listed_ &&
             (At(nextToRead_).done || At(nextToRead_).sequence != nextToRead_))
        ++nextToRead_;
      return stopping_ || nextToRead_ < listed_;
    });
    if (stopping_) return;
    Entry& entry = At(nextToRead_++);
    entry.busy = true;
    ReadEntry(lock, entry);
    entry.busy = false;
    entry.done = true;
    if (entry.sequence < firstWanted_ && entry.listed) Release(entry);
    decoderWake_.notify_one();
    scoutWake_.notify_one();
  }
}

// Reads the entry's file, the lock released while it reads.
void ReadAhead::Pool::ReadEntry(std::unique_lock<std::mutex>& lock, Entry& entry) {
  const std::uint64_t sequence = entry.sequence;
  BinaryInFile file;
  FileImage& image = entry.image;
  std::size_t bytes = 0;
  bool surveyed = false;
  const auto start = std::chrono::steady_clock::now();
  if (sequence >= firstWanted_) {
    // While the entry is busy, no other thread changes its path or image.
    lock.unlock();
    surveyed = file.Open(entry.path) && file.Stamp(image.stamp);
    if (surveyed) {
      Survey survey(file, image, limits_.fileBytes);
      FollowReadPlan(survey);
      bytes = survey.Bytes();
    }
    lock.lock();
  }
  // Reserved in walk order, so that no file waits for the budget that later files hold.
  ticketWake_.wait(lock, [&] {
    return stopping_ || sequence < firstWanted_ || (Turn() == sequence && buffer_.Fits(bytes));
  });
  if (stopping_ || sequence < firstWanted_ || !surveyed) {
    if (!stopping_ && sequence >= firstWanted_) nextToReserve_ = sequence + 1;
    SkipDone();
    ticketWake_.notify_all();
    return;
  }
  nextToReserve_ = sequence + 1;
  SkipDone();
  std::uint8_t* into = buffer_.Take(bytes, entry.block);
  image.bytes = into;
  ticketWake_.notify_all();
  lock.unlock();
  FileStamp after;
  const bool usable = ReadRegions(file, image, into) && file.Stamp(after) && after == image.stamp;
  file.Close();
  const auto took = std::chrono::steady_clock::now() - start;
  lock.lock();
  entry.usable = usable;
  if (usable) Observe(took, bytes);
}

void ReadAhead::Pool::Drain(ListingSink& sink) {
  for (std::uint64_t sequence = 0;; ++sequence) {
    std::unique_lock lock(mutex_);
    // The entries before this one are passed: their bytes go back to the budget.
    firstWanted_ = sequence;
    ReleasePassed();
    ticketWake_.notify_all();
    decoderWake_.wait(lock, [&] { return stopping_ || scouted_ || listed_ > sequence; });
    if (listed_ <= sequence) return;
    current_ = sequence;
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

const FileImage* ReadAhead::Pool::TakeImage(std::string_view path) {
  std::unique_lock lock(mutex_);
  Entry& entry = At(current_);
  if (entry.sequence != current_ || !entry.listed || entry.path != path) return nullptr;
  decoderWake_.wait(lock, [&] { return stopping_ || entry.done; });
  if (stopping_ || !entry.usable) return nullptr;
  ++served_;
  return &entry.image;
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

const FileImage* ReadAhead::Take(std::string_view path) {
  return pool_->Take(path);
}

void ReadAhead::StopReading() {
  pool_->StopReading();
}

std::uint64_t ReadAhead::Served() const {
  return pool_->Served();
}

}  // namespace hangarscan
