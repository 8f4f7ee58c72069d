#include "bgl/bgl_decoder.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <utility>

#include "bgl/airport_section.h"
#include "bgl/byte_reader.h"
#include "bgl/ils_section.h"
#include "bgl/ils_substitution.h"
#include "bgl/name_list_section.h"
#include "bgl/read_ahead.h"
#include "bgl/read_plan.h"
#include "bgl/record_line.h"

namespace hangarscan {
namespace {

// Follows the read plan over the first bytes of a file: whether it needs more of the file.
class PlanBeyond final : public ReadPlanReader {
 public:
  explicit PlanBeyond(const FileImage& image) : image_(image) {}

  std::span<const std::uint8_t> Table(std::uint64_t offset, std::uint32_t count) override {
    if (Holds(offset, count)) return {image_.bytes + offset, count};
    beyond_ = true;
    return {};
  }
  bool Data(std::uint64_t offset, std::uint32_t count) override {
    beyond_ = beyond_ || !Holds(offset, count);
    return !beyond_;
  }
  bool Beyond() const { return beyond_; }

 private:
  bool Holds(std::uint64_t offset, std::uint64_t count) const {
    return offset + count <= image_.regions[0].size;
  }

  const FileImage& image_;
  bool beyond_ = false;
};

bool PlanGoesBeyond(const FileImage& image) {
  PlanBeyond plan(image);
  FollowReadPlan(plan);
  return plan.Beyond();
}

// Hears a decoder that decodes ahead: whatever it says declines its file.
class UnheardHost final : public Host {
 public:
  BoxAnswer ShowBox(BoxKind /*kind*/, std::string_view /*caption*/,
                    std::string_view /*text*/) override {
    said_ = true;
    return BoxAnswer::Ok;
  }
  void WriteLog(std::string_view /*text*/) override { said_ = true; }
  void ShowStatus(std::string_view /*text*/) override { said_ = true; }
  void OnError(std::string_view /*logText*/) override { said_ = true; }
  void OnBglSkipped(std::string_view /*logText*/) override { said_ = true; }

  // Whether anything was said since the last call.
  bool TakeSaid() { return std::exchange(said_, false); }

 private:
  bool said_ = false;
};

}  // namespace

struct BglDecoder::Unheard {
  UnheardHost host;
  Reporter report{host};
};

SectionHandlers StandardSectionHandlers() {
  return {ReadAirportSection, ReadIlsSection, SubstituteIlsData, ReadNameListSection};
}

std::unique_ptr<std::uint8_t[]> AllocateHeapBuffer(std::size_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

BglDecoder::BglDecoder(AirportTables& tables, Reporter& report, StatusPacer& pacer,
                       const DecoderParts& parts)
    : tables_(tables), report_(report), pacer_(pacer), parts_(parts) {}

BglDecoder::~BglDecoder() = default;

Reporter& BglDecoder::Report() const {
  return staged_ != nullptr ? unheard_->report : report_;
}

void BglDecoder::UseReadAhead(ReadAhead* readAhead) {
  readAhead_ = readAhead;
  cursor_ = {};
}

std::size_t BglDecoder::Read(std::span<std::uint8_t> buffer) {
  if (cursor_.image == nullptr) return current_.Read(buffer.data(), buffer.size());
  if (const auto bytes = cursor_.image->Find(cursor_.position, buffer.size(), cursor_.region)) {
    std::copy(bytes->begin(), bytes->end(), buffer.begin());
    cursor_.position += bytes->size();
    cursor_.fileThere = false;
    return bytes->size();
  }
  if (!cursor_.fileThere && !(OpenLate() && current_.Seek(cursor_.position))) return 0;
  const std::size_t read = current_.Read(buffer.data(), buffer.size());
  cursor_.position += read;
  cursor_.fileThere = true;
  return read;
}

// Any offset within a regular file can be sought; the file itself answers for one beyond it.
bool BglDecoder::MoveTo(std::uint64_t offset) {
  if (cursor_.image != nullptr && offset <= cursor_.image->stamp.size) {
    cursor_.position = offset;
    cursor_.fileThere = false;
    return true;
  }
  if (!OpenLate() || !current_.Seek(offset)) return false;
  cursor_.position = offset;
  cursor_.fileThere = true;
  return true;
}

bool BglDecoder::CheckedRead(std::string_view label, std::span<std::uint8_t> buffer) {
  if (Read(buffer) == buffer.size()) return true;
  ReportReadError(label);
  return false;
}

std::optional<std::span<const std::uint8_t>> BglDecoder::ReadInPlace(std::size_t count) {
  if (cursor_.image == nullptr) return std::nullopt;
  const auto bytes = cursor_.image->Find(cursor_.position, count, cursor_.region);
  if (!bytes || bytes->size() != count) return std::nullopt;
  cursor_.position += count;
  cursor_.fileThere = false;
  return bytes;
}

bool BglDecoder::Seek(std::uint64_t offset, std::string_view label) {
  if (MoveTo(offset)) return true;
  ReportReadError(label);
  return false;
}

std::uint64_t BglDecoder::BytesLeft() {
  if (cursor_.image == nullptr) return current_.BytesLeft();
  const std::uint64_t size = cursor_.image->stamp.size;
  return cursor_.position < size ? size - cursor_.position : 0;
}

void BglDecoder::ReportReadError(std::string_view label) {
  auto& scratch = file_->messageScratch;
  const int length = FormatText(scratch.data(), scratch.size(),
                                "\r\n Error reading '%.*s' !!!\r\n  Bypassing this BGL: %s\r\n",
                                static_cast<int>(label.size()), label.data(), path_.data());
  Report().LogError("%s\n", scratch.data());
  FormatText(scratch.data() + length, scratch.size() - static_cast<std::size_t>(length), "%s",
             "\r\nSee log file for details");
  Report().Box(BoxKind::Ok, "Error !", TextOf(scratch));
}

std::span<std::uint8_t> BglDecoder::HeapBuffer(std::size_t count) {
  if (count > heapBytes_) {
    heap_.reset();
    heapBytes_ = 0;
    heap_ = parts_.heapBuffers(count);
    if (heap_ == nullptr) return {};
    heapBytes_ = count;
  }
  return {heap_.get(), count};
}

Flow BglDecoder::ReadSubSecPtrTable(int sectionIndex, std::string_view label) {
  const SectionPointer& section = file_->sections[sectionIndex];
  if (section.subsectionCount > kSubSecPtrEntries) {
    Report().Error("ERROR NumSubSection>1000 See log file", "Error !", "%s\n",
                   "Error, NumSubSection>1000 - bypassing this BGL");
    return Flow::Abandon;
  }
  if (!Seek(section.subsectionTableOffset, label)) return Flow::Abandon;
  for (std::uint32_t i = 0; i < section.subsectionCount; ++i) {
    std::array<std::uint8_t, kSubSecPtrBytes> raw{};
    if (!CheckedRead(label, raw)) return Flow::Abandon;
    file_->subSecPtrs[i] = {U32At(raw, 4), U32At(raw, 8), U32At(raw, 12)};
  }
  return Flow::GoOn;
}

Flow BglDecoder::ForEachSubsection(int sectionIndex, std::string_view label,
                                   SubsectionReader readSubsection) {
  if (ReadSubSecPtrTable(sectionIndex, label) == Flow::Abandon) return Flow::Abandon;
  const std::uint32_t subsections = file_->sections[sectionIndex].subsectionCount;
  for (std::uint32_t j = 0; j < subsections; ++j) {
    if (readSubsection(*this, file_->subSecPtrs[j]) == Flow::Abandon) return Flow::Abandon;
  }
  return Flow::GoOn;
}

// Whether the bytes read ahead are those of the file as it now stands at the current path.
bool BglDecoder::StillTheFile(const FileImage& image) const {
  FileStamp now;
  return StampFile(path_.data(), now) && now == image.stamp;
}

// A file served from its bytes read ahead is opened at the first read they do not hold, and only
// while it is still the file they were read from.
bool BglDecoder::OpenLate() {
  if (current_.IsOpen()) return true;
  FileStamp now;
  if (current_.Open(path_.data()) && current_.Stamp(now) && now == cursor_.image->stamp)
    return true;
  current_.Close();
  return false;
}

// A small file's own image: its first bytes, then the rest when its tables show a section the
// passes decode, for a file of airports is needed nearly whole, and one of other scenery only for
// its tables. When a read fails, the image holds what came before it and every other read goes to
// the file as without it: a passing fault costs nothing, a lasting one costs the file at the read
// it hits.
void BglDecoder::ReadSmallFile(const FileStamp& stamp) {
  FileImage& image = smallFile_;
  image.stamp = stamp;
  if (image.stamp.size > kSmallFileBytes) return;
  if (smallBytes_ == nullptr) smallBytes_.reset(new (std::nothrow) std::uint8_t[kSmallFileBytes]);
  if (smallBytes_ == nullptr) return;
  std::uint8_t* bytes = smallBytes_.get();
  const auto size = static_cast<std::size_t>(image.stamp.size);
  const std::size_t first = std::min(size, kFirstBytes);
  cursor_ = {&image, 0, false};
  image.bytes = bytes;
  image.regions[0] = {0, first, 0};
  image.regionCount = current_.ReadAt(0, bytes, first) == first ? 1 : 0;
  NoteFirstBytes();
  if (image.regionCount == 0 || first == size || !PlanGoesBeyond(image)) return;
  if (current_.ReadAt(first, bytes + first, size - first) == size - first)
    image.regions[0].size = size;
}

// How soon the first bytes of a file read here came tells the read-ahead whether the disk is met.
void BglDecoder::NoteFirstBytes() {
  if (readAhead_ != nullptr) readAhead_->Opened(std::chrono::steady_clock::now() - opening_);
}

// Opens the file as the current one, or takes its bytes read ahead while they are still its own.
bool BglDecoder::Open(std::string_view path, const FileImage* image) {
  current_.Close();
  cursor_ = {};
  opening_ = std::chrono::steady_clock::now();
  // A path that does not fit the path buffer cannot be opened as asked; report it as unopenable.
  if (path.size() < path_.size()) {
    CopyText(path_, path);
    // Bytes decoded ahead need no stamp now: the file's turn compares the stamp they were read
    // with.
    if (image != nullptr && (staged_ != nullptr || StillTheFile(*image))) {
      cursor_ = {image, 0, false};
      if (staged_ != nullptr) staged_->SetStamp(image->stamp);
      return true;
    }
    if (current_.Open(std::string(path))) {
      // A file decoded ahead that cannot be stamped cannot be told unchanged at its turn.
      FileStamp stamp;
      if (current_.Stamp(stamp)) {
        ReadSmallFile(stamp);
        if (staged_ != nullptr) staged_->SetStamp(stamp);
      } else if (staged_ != nullptr) {
        staged_->Decline();
      }
      return true;
    }
  }
  Report().Error("Error unable to open BGL - See log file", "Error !", "%s%.*s\n",
                 "Error, unable to open BGL:", static_cast<int>(path.size()), path.data());
  return false;
}

Flow BglDecoder::ReadSectionTable() {
  std::array<std::uint8_t, kBglHeaderBytes> header{};
  if (!CheckedRead("BGLHEADER", header)) return Flow::Abandon;
  // A file in memory was timed as it was read, or, read ahead, not by the decoder.
  if (cursor_.image == nullptr) NoteFirstBytes();
  BglFileTables& file = *file_;
  file.sectionCount = U32At(header, 20);
  if (file.sectionCount > kMaxSections) {
    Report().Error("ERROR NumSection>990 See log file", "Error !", "%s\n",
                   "Error, NumSection>990 - bypassing this BGL");
    return Flow::Abandon;
  }
  for (std::uint32_t i = 0; i < file.sectionCount; ++i) {
    std::array<std::uint8_t, kSectionPointerBytes> raw{};
    if (!CheckedRead("SECTIONPOINTER", raw)) return Flow::Abandon;
    file.sections[i] = {U32At(raw, 0), U32At(raw, 8), U32At(raw, 12)};
  }
  return Flow::GoOn;
}

// Pass 1 takes airports and navaids, in section-table order; pass 2 takes the name lists.
Flow BglDecoder::RunPass(bool namePass) {
  const SectionHandlers& handlers = parts_.sections;
  for (std::uint32_t i = 0; i < file_->sectionCount; ++i) {
    const std::uint32_t type = file_->sections[i].type;
    const int index = static_cast<int>(i);
    Flow flow = Flow::GoOn;
    if (namePass && type == kSectionNameList) flow = handlers.nameList(*this, index);
    if (!namePass && type == kSectionAirport) flow = handlers.airport(*this, index);
    if (!namePass && type == kSectionNavaid) flow = handlers.ils(*this, index);
    if (flow == Flow::Abandon) return flow;
  }
  return Flow::GoOn;
}

// Stores a file decoded ahead as its own decoding would have; false when it declined, when it no
// longer stands as it was decoded, or when its lines could fill the table, whose refusal only its
// decoding in turn reports in its place.
bool BglDecoder::StoreStaged(std::string_view path, const StagedFile& staged) {
  if (staged.Declined() || staged.LineCount() > kTableLines - tables_.counters.airportsStored)
    return false;
  CopyText(path_, path);
  FileStamp now;
  if (!StampFile(path_.data(), now) || now != staged.Stamp()) return false;
  report_.TheHost().OnBglDecoded(path);
  AddFound(tables_.counters, staged.Found());
  for (int i = 0; i < staged.LineCount(); ++i)
    StoreRecordLine(*this, staged.Line(i));
  return true;
}

void BglDecoder::Decode(std::string_view path, const FileImage* image) {
  // The one buffer of a very large record is not kept beyond its file.
  if (heapBytes_ > kKeptHeapBytes) {
    heap_.reset();
    heapBytes_ = 0;
  }
  if (!Open(path, image)) return;
  if (staged_ == nullptr) Report().TheHost().OnBglDecoded(path);
  file_->slotsInUse = 0;
  file_->ilsFragmentCount = 0;
  file_->ilsPlaceholderCount = 0;
  if (ReadSectionTable() == Flow::Abandon) return;
  if (RunPass(false) == Flow::Abandon) return;
  parts_.sections.substituteIls(*this);
  if (RunPass(true) == Flow::Abandon) return;
  current_.Close();
}

void BglDecoder::DecodeFile(std::string_view path) {
  if (tables_.counters.airportsStored >= kTableLines) {
    if (readAhead_ != nullptr) readAhead_->StopReading();
    return;
  }
  // A file an abandoned one left open is closed as the next one starts.
  current_.Close();
  const ReadAhead::Taken taken =
      readAhead_ != nullptr ? readAhead_->Take(path, *this) : ReadAhead::Taken{};
  if (taken.staged != nullptr && StoreStaged(path, *taken.staged)) return;
  Decode(path, taken.image);
}

void BglDecoder::DecodeAhead(std::string_view path, const FileImage* image, StagedFile& staged) {
  if (unheard_ == nullptr) unheard_ = std::make_unique<Unheard>();
  staged.Start();
  staged_ = &staged;
  Decode(path, image);
  if (unheard_->host.TakeSaid()) staged.Decline();
  // Nothing of an abandoned file is left open: the walk may decode it again.
  current_.Close();
  staged_ = nullptr;
}

}  // namespace hangarscan
