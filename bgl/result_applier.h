// Applies the results of BGL files to the refresh's airport tables, in walk order, on the walk's
// thread: the only code that changes the tables, and the only one that speaks for the files. What
// depends on the files before is decided here: which line a correction or a replacement meets,
// the table's limit, the counters' sums, and when boxes, log lines and progress are shown, each
// in the order its file gave it.
//
// A result decoded elsewhere assumed each correction kept its slot. A correction that meets lines
// none of which has an altitude to correct frees it, and the rest of its file then differs: the
// file is decoded again here from there on, told so.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/airport_tables.h"
#include "base/reporter.h"
#include "bgl/bgl_decoder.h"
#include "bgl/file_result.h"
#include "bgl/saved_results.h"

namespace hangarscan {

class ResultApplier {
 public:
  // The pacer outlives the refresh: progress texts are paced over every refresh of the program.
  ResultApplier(AirportTables& tables, Reporter& report, StatusPacer& pacer,
                const DecoderParts& parts = {});
  ResultApplier(const ResultApplier&) = delete;
  ResultApplier& operator=(const ResultApplier&) = delete;

  // The scenery source (its index in walk order) the files to come belong to.
  void SetSource(int source) { source_ = source; }
  // The table is full: no further file is applied, nor decoded.
  bool TableFull() const { return tables_.counters.airportsStored >= kTableLines; }

  // Decodes the file here and applies what it gives as it comes.
  void DecodeFile(std::string_view path);
  // Decodes a whole file's bytes in memory here as the file at `path`, and applies what they give.
  void DecodeBytes(std::string_view path, std::span<const std::uint8_t> bytes);
  // Applies the result of the file at `path` decoded elsewhere.
  void ApplyResult(std::string_view path, FileResult& result);
  // Applies the outcome saved for the file at `path` by an earlier refresh, as if decoded here.
  // A correction that frees its slot has the file read and decoded again from there on.
  void ApplySaved(std::string_view path, const SavedResults& saved, int entry);

  // Each file applied from now on is recorded for saving, when its listing gave its key.
  void RecordInto(ResultRecorder& recorder) { recorder_ = &recorder; }
  // The listing's key of the next file to apply; null when the listing could not tell it.
  void SetKey(const FileKey* key) { key_ = key; }
  // Files read and decoded, and files whose saved outcome was applied instead.
  std::uint64_t FilesRead() const { return filesRead_; }
  std::uint64_t ResultsReused() const { return resultsReused_; }

  // The decoder of the walk's thread. What its result is given is applied as it comes, also for
  // a file whose decoding is driven from outside it, once started.
  BglDecoder& Decoder() { return decoder_; }
  void StartFile(std::string_view path);
  // Files decoded here after a result decoded elsewhere met a correction that freed its slot.
  std::uint64_t DecodedAgain() const { return decodedAgain_; }

 private:
  enum class Stop { None, Abandon, DecodeAgain };

  void Decode();
  void BeginRecord();
  // Ends the file's record: kept when `opened` and nothing of the file depended on the files
  // before it.
  void EndRecord(bool opened, const RefreshCounters& counters);
  void ApplyItems(FileResult& result);
  void ApplyItem(const FileResult& result, std::size_t i);
  bool StoreLine(const ComposedLine& line);
  bool ReplaceStoredAirport(const ComposedLine& line);
  void ApplyCorrection(const Correction& correction, std::uint64_t item);
  void TellStored(LineChange change, int line, const ComposedLine& stored);
  void PaceStatus();

  AirportTables& tables_;
  Reporter& report_;
  StatusPacer& pacer_;
  FileResult own_;
  BglDecoder decoder_;
  std::string_view path_;
  std::optional<std::span<const std::uint8_t>> bytes_;  // the file's, when decoded in memory
  int source_ = 0;
  Stop stop_ = Stop::None;
  std::vector<int> dropped_;  // corrections of the file that freed their slots
  // Those found while a decoding reads dropped_: taken into it before the next decoding.
  std::vector<int> droppedSince_;
  std::uint64_t resumeAt_ = 0;
  std::uint64_t decodedAgain_ = 0;
  ResultRecorder* recorder_ = nullptr;
  const FileKey* key_ = nullptr;
  bool decodedAgainNow_ = false;  // the file being applied was decoded again
  std::uint64_t filesRead_ = 0;
  std::uint64_t resultsReused_ = 0;
};

}  // namespace hangarscan
