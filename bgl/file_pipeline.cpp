#include "bgl/file_pipeline.h"

#include <algorithm>

#include "platform/file_io.h"

namespace hangarscan {
namespace {

// While one worker waits for the disk another decodes; with the files cached, more workers than
// that only crowd the processors the walk's thread needs to apply their results.
int WorkerCount(int asked) {
  if (asked > 0) return asked;
  return std::clamp(2 * static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
}

}  // namespace

// Lists what the walk will hand over, by the walk's own rules, reporting nothing itself.
class FilePipeline::Lister final : public ListingSink {
 public:
  explicit Lister(FilePipeline& pipeline) : pipeline_(pipeline) {}

  void OnFolder(int index) override { pipeline_.List(Entry::Kind::Folder, index, {}); }
  void OnBglFile(std::string_view path, const FileKey* key) override {
    pipeline_.List(Entry::Kind::File, 0, path, key);
  }
  void OnUnlistable(const std::string& folder) override {
    pipeline_.List(Entry::Kind::Unlistable, 0, folder);
  }
  bool GoOn() override {
    const MutexLock lock(pipeline_.mutex_);
    return !pipeline_.stopping_;
  }

 private:
  FilePipeline& pipeline_;
};

FilePipeline::FilePipeline(Platform& platform, std::span<const WalkFolder> folders,
                           const DecoderParts& parts, const PipelineLimits& limits,
                           const SavedResults* saved)
    : platform_(platform),
      folders_(folders.begin(), folders.end()),
      parts_(parts),
      limits_(limits),
      saved_(saved),
      slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(std::max(limits.slots, 1)))) {
  limits_.slots = std::max(limits_.slots, 1);
  for (int i = limits_.slots - 1; i >= 0; --i)
    freeSlots_.push_back(i);
  lister_ = std::thread([this] {
    Lister lister(*this);
    ListFolders(platform_, folders_, lister);
    const MutexLock lock(mutex_);
    listingDone_ = true;
    walkCanGoOn_.NotifyOne();
  });
  for (int i = 0; i < WorkerCount(limits_.workers); ++i)
    workers_.emplace_back([this] { Work(); });
}

FilePipeline::~FilePipeline() {
  {
    const MutexLock lock(mutex_);
    stopping_ = true;
    workToClaim_.NotifyAll();
    walkCanGoOn_.NotifyAll();
  }
  lister_.join();
  for (std::thread& worker : workers_)
    worker.join();
}

// The saved outcome is looked up here, on the lister's thread, so that no worker reads the file.
void FilePipeline::List(Entry::Kind kind, int folder, std::string_view path, const FileKey* key) {
  const int saved =
      saved_ != nullptr && key != nullptr ? saved_->Find(path, *key, savedCursor_) : -1;
  const MutexLock lock(mutex_);
  if (stopping_) return;
  Entry& entry = entries_.emplace_back();
  entry.kind = kind;
  entry.folder = folder;
  entry.path.assign(path);
  entry.keyed = key != nullptr;
  if (key != nullptr) entry.key = *key;
  entry.saved = saved;
  ++listed_;
  if (kind == Entry::Kind::File) WakeWorker();
  walkCanGoOn_.NotifyOne();
}

// The next listed file no one has, within the slots in flight ahead of the walk; null for none.
FilePipeline::Entry* FilePipeline::Claim(int& slot) {
  if (freeSlots_.empty()) return nullptr;
  SkipUnclaimable();
  if (nextClaim_ >= listed_ || nextClaim_ >= current_ + static_cast<std::uint64_t>(limits_.slots))
    return nullptr;
  Entry& entry = At(nextClaim_++);
  slot = freeSlots_.back();
  freeSlots_.pop_back();
  entry.slot = slot;
  SlotAt(slot).busy = true;
  SlotAt(slot).done = false;
  return &entry;
}

// Moves the next claim past what no worker is to read: folders, files the walk took or a worker
// has, files whose saved outcome is applied.
void FilePipeline::SkipUnclaimable() {
  nextClaim_ = std::max(nextClaim_, current_);
  while (nextClaim_ < listed_) {
    const Entry& entry = At(nextClaim_);
    if (entry.kind == Entry::Kind::File && !entry.walked && entry.slot < 0 && entry.saved < 0)
      return;
    ++nextClaim_;
  }
}

// A wake costs a switch of threads: a worker is woken only when a file is there to claim.
void FilePipeline::WakeWorker() {
  SkipUnclaimable();
  const std::uint64_t window = current_ + static_cast<std::uint64_t>(limits_.slots);
  if (!freeSlots_.empty() && std::max(nextClaim_, current_) < std::min(listed_, window))
    workToClaim_.NotifyOne();
}

// Each worker decodes with a decoder of its own; the entry's path stays as it is while the slot is
// busy, and the slot is the worker's until it is done.
void FilePipeline::Work() {
  FileResult unused;
  BglDecoder decoder(unused, parts_);
  MutexLock lock(mutex_);
  while (!stopping_) {
    int slot = -1;
    Entry* entry = Claim(slot);
    if (entry == nullptr) {
      workToClaim_.Wait(mutex_);
      continue;
    }
    const std::string path = entry->path;
    FileResult& into = SlotAt(slot).result;
    lock.Unlock();
    into.Start();
    decoder.Decode(path, into);
    lock.Lock();
    SlotAt(slot).done = true;
    ++counts_.byWorkers;
    walkCanGoOn_.NotifyOne();
  }
}

void FilePipeline::Drain(ListingSink& sink) {
  for (std::uint64_t index = 0;; ++index) {
    MutexLock lock(mutex_);
    // The entries before this one are passed.
    while (base_ < index && !entries_.empty()) {
      entries_.pop_front();
      ++base_;
    }
    // The window of files to claim moves on by one.
    current_ = index;
    WakeWorker();
    while (!stopping_ && !listingDone_ && listed_ <= index)
      walkCanGoOn_.Wait(mutex_);
    if (listed_ <= index) return;
    Entry& entry = At(index);
    const Entry::Kind kind = entry.kind;
    const int folder = entry.folder;
    const FileKey* key = entry.keyed ? &entry.key : nullptr;
    // The entry stays, its path unchanged, until Drain passes it.
    const std::string& path = entry.path;
    lock.Unlock();
    switch (kind) {
      case Entry::Kind::Folder:
        sink.OnFolder(folder);
        break;
      case Entry::Kind::File:
        sink.OnBglFile(path, key);
        break;
      case Entry::Kind::Unlistable:
        sink.OnUnlistable(path);
        break;
    }
  }
}

// Whether a worker's result stands for the file at its turn; counts the reason when not.
bool FilePipeline::Usable(std::string_view path, const FileResult& result, ResultApplier& applier) {
  std::uint64_t* reason = nullptr;
  FileStamp then;
  FileStamp now;
  if (applier.TableFull()) {
    reason = &counts_.tableFull;
  } else if (!result.WasOpened() || result.ReadFailed()) {
    reason = &counts_.readFailed;
  } else if (result.Overflowed()) {
    reason = &counts_.overflowed;
  } else if (!result.Stamped(then) || !StampFile(std::string(path), now) || now != then) {
    reason = &counts_.changed;
  }
  if (reason == nullptr) return true;
  const MutexLock lock(mutex_);
  ++*reason;
  return false;
}

void FilePipeline::ApplyFile(std::string_view path, ResultApplier& applier) {
  if (limits_.atTurn != nullptr) limits_.atTurn(path);
  MutexLock lock(mutex_);
  Entry& entry = At(current_);
  if (entry.saved >= 0) {
    const int saved = entry.saved;
    if (!applier.TableFull()) ++counts_.reused;
    lock.Unlock();
    applier.ApplySaved(path, *saved_, saved);
    return;
  }
  if (entry.slot < 0) {
    // No worker has it: the walk decodes it.
    entry.walked = true;
    if (!applier.TableFull()) ++counts_.byWalk;
    lock.Unlock();
    applier.DecodeFile(path);
    return;
  }
  const int slot = entry.slot;
  while (!stopping_ && !SlotAt(slot).done)
    walkCanGoOn_.Wait(mutex_);
  const bool done = SlotAt(slot).done;
  FileResult& result = SlotAt(slot).result;
  lock.Unlock();
  if (done && Usable(path, result, applier)) {
    applier.ApplyResult(path, result);
    lock.Lock();
  } else {
    const bool full = applier.TableFull();
    applier.DecodeFile(path);
    lock.Lock();
    if (!full) ++counts_.byWalk;
  }
  SlotAt(slot).busy = false;
  freeSlots_.push_back(slot);
  WakeWorker();
}

PipelineCounts FilePipeline::Counts() const {
  const MutexLock lock(mutex_);
  return counts_;
}

}  // namespace hangarscan
