#include "bgl/result_applier.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "bgl/airport_correction.h"

namespace hangarscan {
namespace {

void ReportTableFull(Reporter& report, int stored) {
  std::array<char, 512> text;
  FormatText(
      text.data(), text.size(),
      "ERROR. Absolute maximum of database airport reached (>%i)\r\n\r\nThe Database will be "
      "created but not with all your airports.\r\nHow did you manage to have such an "
      "enormous amount ?\r\n Maybe it's time to clean a bit ?",
      stored);
  report.Error(TextOf(text), "Error!", "%s\n", text.data());
}

}  // namespace

ResultApplier::ResultApplier(AirportTables& tables, Reporter& report, StatusPacer& pacer,
                             const DecoderParts& parts)
    : tables_(tables), report_(report), pacer_(pacer), decoder_(own_, parts) {
  // What the walk's thread decodes is applied item by item, as it is found.
  own_.SetOverflow([this](FileResult& result) { ApplyItems(result); }, true);
}

void ResultApplier::StartFile(std::string_view path) {
  path_ = path;
  bytes_.reset();
  dropped_.clear();
  droppedSince_.clear();
  stop_ = Stop::None;
  resumeAt_ = 0;
  decodedAgainNow_ = false;
  own_.Start();
  BeginRecord();
}

void ResultApplier::DecodeFile(std::string_view path) {
  if (TableFull()) return;
  StartFile(path);
  Decode();
  ++filesRead_;
  EndRecord(own_.WasOpened() && !own_.ReadFailed(), own_.Counters());
}

void ResultApplier::DecodeBytes(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (TableFull()) return;
  StartFile(path);
  bytes_ = bytes;
  Decode();
  EndRecord(false, own_.Counters());
}

void ResultApplier::ApplyResult(std::string_view path, FileResult& result) {
  StartFile(path);
  ApplyItems(result);
  ++filesRead_;
  if (stop_ == Stop::DecodeAgain) {
    ++decodedAgain_;
    Decode();
    EndRecord(false, own_.Counters());
    return;
  }
  tables_.counters += result.Counters();
  EndRecord(result.WasOpened() && !result.ReadFailed() && !result.Overflowed(), result.Counters());
}

// The saved items go through the walk's own result, each applied as it is added, as if the file
// were decoded here.
void ResultApplier::ApplySaved(std::string_view path, const SavedResults& saved, int entry) {
  if (TableFull()) return;
  StartFile(path);
  saved.Replay(entry, own_);
  if (stop_ == Stop::DecodeAgain) {
    ++decodedAgain_;
    ++filesRead_;
    Decode();
    EndRecord(false, own_.Counters());
    return;
  }
  ++resultsReused_;
  tables_.counters += own_.Counters();
  EndRecord(true, own_.Counters());
}

void ResultApplier::BeginRecord() {
  if (recorder_ != nullptr && key_ != nullptr) recorder_->Begin(path_, *key_);
  key_ = nullptr;
}

// A file a correction had decoded again, or whose applying stopped at a full table, gave an
// outcome that depends on the files before it: it is not saved.
void ResultApplier::EndRecord(bool opened, const RefreshCounters& counters) {
  if (recorder_ == nullptr) return;
  recorder_->End(opened && !decodedAgainNow_ && stop_ == Stop::None, counters);
}

// Decodes the file here, its items before resumeAt_ applied already; again, from the correction
// on, each time a correction frees its slot.
void ResultApplier::Decode() {
  for (;;) {
    stop_ = Stop::None;
    dropped_.insert(dropped_.end(), droppedSince_.begin(), droppedSince_.end());
    droppedSince_.clear();
    own_.Start();
    own_.SkipFirst(resumeAt_);
    if (bytes_) {
      decoder_.DecodeBytes(path_, *bytes_, own_, dropped_);
    } else {
      decoder_.Decode(path_, own_, dropped_);
    }
    if (stop_ != Stop::DecodeAgain) break;
    decodedAgainNow_ = true;
  }
  tables_.counters += own_.Counters();
}

void ResultApplier::ApplyItems(FileResult& result) {
  for (std::size_t i = 0; i < result.ItemCount() && stop_ == Stop::None; ++i)
    ApplyItem(result, i);
  result.ClearItems();
  if (stop_ != Stop::None) result.Refuse();
}

void ResultApplier::ApplyItem(const FileResult& result, std::size_t i) {
  if (recorder_ != nullptr) recorder_->Add(result, i);
  const FileResult::Item item = result.ItemAt(i);
  switch (item.kind) {
    case FileResult::Kind::Opened:
      report_.TheHost().OnBglDecoded(path_);
      break;
    case FileResult::Kind::Box: {
      const FileResult::Box box = result.BoxAt(item.at);
      report_.Box(box.kind, box.caption, box.text);
      break;
    }
    case FileResult::Kind::Log: {
      const std::string_view text = result.TextAt(item.at);
      report_.Log("%.*s", static_cast<int>(text.size()), text.data());
      break;
    }
    case FileResult::Kind::Error:
      report_.CountError(result.TextAt(item.at));
      break;
    case FileResult::Kind::Skip:
      report_.TheHost().OnBglSkipped(result.TextAt(item.at));
      break;
    case FileResult::Kind::Line:
      if (!StoreLine(result.LineAt(item.at))) stop_ = Stop::Abandon;
      break;
    case FileResult::Kind::Correction:
      ApplyCorrection(result.CorrectionAt(item.at), result.FirstItem() + i);
      break;
  }
}

// Appends the line to the airport table; the line of an airport that replaces the one of its
// ident takes the place of that one's lines instead, when the table holds any. False when the
// table was already full: the rest of the file is not applied.
bool ResultApplier::StoreLine(const ComposedLine& line) {
  if (ReplaceStoredAirport(line)) return true;
  RefreshCounters& counters = tables_.counters;
  // The spare slot after the last counted one takes the line that finds the table full.
  const int i = counters.airportsStored;
  AppendAirportLine(tables_, line.text, line.encodedIdent);
  counters.maxLineLength = std::max(counters.maxLineLength, static_cast<int>(line.text.size()));
  if (i >= kTableLines) {
    ReportTableFull(report_, i);
    return false;
  }
  counters.airportsStored = i + 1;
  TellStored(LineChange::Stored, tables_.airportTable.Size() - 1, line);
  PaceStatus();
  return true;
}

// An airport that deletes the one of its ident loaded before takes the place of its first line,
// and its other lines leave the table. Never refused for a full table: it adds no line. False
// when the table holds no line of the airport.
bool ResultApplier::ReplaceStoredAirport(const ComposedLine& line) {
  if (!line.replacesAirport) return false;
  const std::optional<int> removed = ReplaceAirportLines(tables_, line.text, line.encodedIdent);
  if (!removed) return false;
  RefreshCounters& counters = tables_.counters;
  counters.airportsStored -= *removed;
  ++counters.airportsReplaced;
  counters.maxLineLength = std::max(counters.maxLineLength, static_cast<int>(line.text.size()));
  TellStored(LineChange::Replaced, tables_.keyIndex.First(line.encodedIdent), line);
  PaceStatus();
  return true;
}

// `item` is the correction's place among its file's items.
void ResultApplier::ApplyCorrection(const Correction& correction, std::uint64_t item) {
  int line = -1;
  switch (ApplyAirportCorrection(tables_, correction, line)) {
    case CorrectionOutcome::Corrected:
      report_.TheHost().OnAirportLine({LineChange::Corrected,
                                       line,
                                       source_,
                                       correction.identField,
                                       correction.identText,
                                       {},
                                       correction.position.latitude,
                                       correction.position.longitude});
      break;
    case CorrectionOutcome::Missed:
      break;
    case CorrectionOutcome::Dropped:
      // The decoding assumed the slot kept; it differs from here on.
      droppedSince_.push_back(correction.ordinal);
      resumeAt_ = item + 1;
      stop_ = Stop::DecodeAgain;
      break;
  }
}

void ResultApplier::TellStored(LineChange change, int line, const ComposedLine& stored) {
  report_.TheHost().OnAirportLine({change, line, source_, stored.encodedIdent, stored.ident,
                                   stored.name, stored.position.latitude,
                                   stored.position.longitude});
}

void ResultApplier::PaceStatus() {
  if (!pacer_.Tick()) return;
  std::array<char, 100> text;
  FormatText(text.data(), text.size(), "Status: utility running, %i airports found so far",
             tables_.counters.airportsStored);
  report_.Status(TextOf(text));
}

}  // namespace hangarscan
