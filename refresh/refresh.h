// One refresh, the main window's refresh button: the walk of every scenery folder Prepar3D
// loads, each BGL file decoded into the airport tables, and the database written when at least
// 10,000 airports were found. The object owns all that lives for one refresh (the airport
// tables, the decoder with its working storage, the error count) and acts on the
// world only through the host and the platform it is given.
#pragma once

#include "base/airport_tables.h"
#include "base/host.h"
#include "base/reporter.h"
#include "base/zeroed_box.h"
#include "bgl/bgl_decoder.h"
#include "bgl/file_pipeline.h"
#include "bgl/result_applier.h"
#include "bgl/saved_results.h"
#include "env/installation.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

struct RefreshOptions {
  DecoderParts decoder;
  // Whether worker threads decode the files ahead of the walk.
  bool pipeline = true;
  PipelineLimits pipelineLimits;
  // Told, once the walk is done, what became of its files; the benchmark prints it.
  void (*onWalked)(const PipelineCounts& counts) = nullptr;
  // Every file read, none of the saved outcomes applied; they are saved anew all the same.
  bool readEverything = false;
  // The program's version, which the saved results must have been saved by.
  std::string_view programVersion;
};

class Refresh {
 public:
  // The pacer outlives the refresh: progress texts are paced over every refresh of the program.
  Refresh(const Installation& installation, Platform& platform, Host& host, StatusPacer& pacer,
          const RefreshOptions& options = {});
  Refresh(const Refresh&) = delete;
  Refresh& operator=(const Refresh&) = delete;

  // Runs the refresh once and reports its outcome in the log, in boxes and on the status text.
  // True when the database was written.
  bool Run();

  const AirportTables& Tables() const { return *tables_; }
  int ErrorCount() const { return report_.ErrorCount(); }
  // What became of the files of the last walk's pipeline; all zero without one.
  const PipelineCounts& Counts() const { return counts_; }
  // Files read and decoded in the walk, and files whose saved outcome was applied instead.
  std::uint64_t FilesRead() const { return applier_.FilesRead(); }
  std::uint64_t ResultsReused() const { return applier_.ResultsReused(); }

 private:
  void Walk();
  // Standard parts only: an outcome of other parts is not the file's.
  bool SavesResults() const { return options_.decoder.Standard(); }
  bool EnoughAirports();
  void LogSummary();
  void ReportCompletion(float seconds);

  const Installation& installation_;
  Platform& platform_;
  Reporter report_;
  RefreshOptions options_;
  ZeroedBox<AirportTables> tables_;
  ResultApplier applier_;
  PipelineCounts counts_;
  SavedResults saved_;
  bool savedLoaded_ = false;
  ResultRecorder recorder_;
  // The old database is freed while the program goes on after the refresh.
  FileReplacer replacer_;
  FileReplacer resultsReplacer_;
};

}  // namespace hangarscan
