#include "bgl/bgl_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/refresh_state.h"
#include "bgl/airport_section.h"
#include "bgl/airport_slots.h"
#include "bgl/byte_reader.h"
#include "bgl/ils_section.h"
#include "bgl/ils_substitution.h"
#include "bgl/name_list_section.h"
#include "bgl/read_ahead.h"
#include "env/run_log.h"

namespace hangarscan {

BglFileState gBgl;

namespace {

// Zero-fills entries [0, used] of a table: the entries the current file can have written.
template <typename Table>
void ClearUsed(Table& table, std::int64_t used) {
  const auto end = static_cast<std::size_t>(std::clamp<std::int64_t>(used + 1, 0, table.size()));
  std::memset(static_cast<void*>(table.data()), 0, end * sizeof table[0]);
}

}  // namespace

void ResetBglFileState() {
  ClearUsed(gAirportSlots, gBgl.iAirpNmbr);
  ClearUsed(gIlsFragmentTable, gBgl.IlsFragmentCount);
  gBgl = {};
}

SectionHandlers& BglSectionHandlers() {
  static SectionHandlers handlers{ReadAirportSection, ReadIlsSection, SubstituteIlsData,
                                  ReadNameListSection};
  return handlers;
}

namespace {

// The current file's bytes read ahead, while they are the file's: a read they hold is served from
// them, any other goes to the file from where the decoder stands, so each read gives what the
// file gives.
struct ReadAheadCursor {
  const FileImage* image = nullptr;
  std::uint64_t position = 0;
  bool fileThere = true;  // the file stands at `position`
};
ReadAheadCursor gCursor;

std::size_t ReadBgl(std::span<std::uint8_t> buffer) {
  BinaryInFile& file = gState.CurrentBglFile;
  if (gCursor.image == nullptr) return file.Read(buffer.data(), buffer.size());
  if (const auto bytes = gCursor.image->Find(gCursor.position, buffer.size())) {
    std::copy(bytes->begin(), bytes->end(), buffer.begin());
    gCursor.position += bytes->size();
    gCursor.fileThere = false;
    return bytes->size();
  }
  if (!gCursor.fileThere && !file.Seek(gCursor.position)) return 0;
  const std::size_t read = file.Read(buffer.data(), buffer.size());
  gCursor.position += read;
  gCursor.fileThere = true;
  return read;
}

// Any offset within a regular file can be sought; the file itself answers for one beyond it.
bool MoveBgl(std::uint64_t offset) {
  if (gCursor.image != nullptr && offset <= gCursor.image->stamp.size) {
    gCursor.position = offset;
    gCursor.fileThere = false;
    return true;
  }
  if (!gState.CurrentBglFile.Seek(offset)) return false;
  gCursor.position = offset;
  gCursor.fileThere = true;
  return true;
}

}  // namespace

void ForgetReadAheadImage() {
  gCursor = {};
}

bool CheckedRead(std::string_view label, std::span<std::uint8_t> buffer) {
  if (ReadBgl(buffer) == buffer.size()) return true;
  ReportReadError(label);
  return false;
}

bool SeekBgl(std::uint64_t offset, std::string_view label) {
  if (MoveBgl(offset)) return true;
  ReportReadError(label);
  return false;
}

std::uint64_t BglBytesLeft() {
  if (gCursor.image == nullptr) return gState.CurrentBglFile.BytesLeft();
  const std::uint64_t size = gCursor.image->stamp.size;
  return gCursor.position < size ? size - gCursor.position : 0;
}

Flow ReadSubSecPtrTable(int sectionIndex, std::string_view label) {
  const SectionPointer& section = gBgl.Sections[sectionIndex];
  if (section.SubsectionCount > kSubSecPtrEntries) {
    ReportError("ERROR NumSubSection>1000 See log file", "Error !", "%s\n",
                "Error, NumSubSection>1000 - bypassing this BGL");
    return Flow::Abandon;
  }
  if (!SeekBgl(section.SubsectionTableOffset, label)) return Flow::Abandon;
  for (std::uint32_t i = 0; i < section.SubsectionCount; ++i) {
    std::array<std::uint8_t, kSubSecPtrBytes> raw{};
    if (!CheckedRead(label, raw)) return Flow::Abandon;
    gBgl.SubSecPtrs[i] = {U32At(raw, 4), U32At(raw, 8), U32At(raw, 12)};
  }
  return Flow::GoOn;
}

Flow ForEachSubsection(int sectionIndex, std::string_view label, SubsectionReader readSubsection) {
  if (ReadSubSecPtrTable(sectionIndex, label) == Flow::Abandon) return Flow::Abandon;
  const std::uint32_t subsections = gBgl.Sections[sectionIndex].SubsectionCount;
  for (std::uint32_t j = 0; j < subsections; ++j) {
    if (readSubsection(gBgl.SubSecPtrs[j]) == Flow::Abandon) return Flow::Abandon;
  }
  return Flow::GoOn;
}

namespace {

// The bytes read ahead for the file just opened, when it is still the file they were read from.
const FileImage* StillTheFile(const FileImage* image) {
  FileStamp now;
  return image != nullptr && gState.CurrentBglFile.Stamp(now) && now == image->stamp ? image
                                                                                     : nullptr;
}

// Opens the file as the current BGL file, first closing one an abandoned file left open.
bool OpenBgl(std::string_view path) {
  gState.CurrentBglFile.Close();
  gCursor = {};
  const FileImage* image = TakeReadAhead(path);
  // A path that does not fit the path buffer cannot be opened as asked; report it as unopenable.
  if (path.size() < gState.CurrentBglPath.size()) {
    CopyText(gState.CurrentBglPath, path);
    if (gState.CurrentBglFile.Open(std::string(path))) {
      gCursor.image = StillTheFile(image);
      return true;
    }
  }
  ReportError("Error unable to open BGL - See log file", "Error !", "%s%.*s\n",
              "Error, unable to open BGL:", static_cast<int>(path.size()), path.data());
  return false;
}

Flow ReadSectionTable() {
  std::array<std::uint8_t, kBglHeaderBytes> header{};
  if (!CheckedRead("BGLHEADER", header)) return Flow::Abandon;
  gBgl.NumSection = U32At(header, 20);
  if (gBgl.NumSection > kMaxSections) {
    ReportError("ERROR NumSection>990 See log file", "Error !", "%s\n",
                "Error, NumSection>990 - bypassing this BGL");
    return Flow::Abandon;
  }
  for (std::uint32_t i = 0; i < gBgl.NumSection; ++i) {
    std::array<std::uint8_t, kSectionPointerBytes> raw{};
    if (!CheckedRead("SECTIONPOINTER", raw)) return Flow::Abandon;
    gBgl.Sections[i] = {U32At(raw, 0), U32At(raw, 8), U32At(raw, 12)};
  }
  return Flow::GoOn;
}

// Pass 1 takes airports and navaids, in section-table order; pass 2 takes the name lists.
Flow RunPass(bool namePass) {
  const SectionHandlers& handlers = BglSectionHandlers();
  for (std::uint32_t i = 0; i < gBgl.NumSection; ++i) {
    const std::uint32_t type = gBgl.Sections[i].Type;
    const int index = static_cast<int>(i);
    Flow flow = Flow::GoOn;
    if (namePass && type == kSectionNameList) flow = handlers.NameList(index);
    if (!namePass && type == kSectionAirport) flow = handlers.Airport(index);
    if (!namePass && type == kSectionNavaid) flow = handlers.Ils(index);
    if (flow == Flow::Abandon) return flow;
  }
  return Flow::GoOn;
}

}  // namespace

void DecodeBglFile(std::string_view path) {
  if (gState.Counters.AirportsStored >= kTableLines) {
    EndReadAhead();
    return;
  }
  if (!OpenBgl(path)) return;
  gBgl.iAirpNmbr = 0;
  gBgl.IlsFragmentCount = 0;
  gBgl.IlsPlaceholderCount = 0;
  if (ReadSectionTable() == Flow::Abandon) return;
  if (RunPass(false) == Flow::Abandon) return;
  BglSectionHandlers().SubstituteIls();
  if (RunPass(true) == Flow::Abandon) return;
  gState.CurrentBglFile.Close();
}

}  // namespace hangarscan
