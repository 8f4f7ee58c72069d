#include "refresh/refresh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "env/scenery_discovery.h"
#include "env/scenery_walk.h"
#include "refresh/database_file.h"
#include "refresh/results_file.h"

namespace hangarscan {
namespace {

constexpr int kNoDataThreshold = 10;
constexpr int kWriteThreshold = 10000;

// Every folder the refresh walks, in walk order.
std::vector<WalkFolder> FoldersToWalk(const std::string& sceneryRoot,
                                      const std::vector<SceneryStep>& steps) {
  std::vector<WalkFolder> folders{{sceneryRoot, {}}};
  for (const SceneryStep& step : steps) {
    if (step.kind == SceneryStep::Kind::Walk) folders.push_back({step.text, step.walkedBelow});
  }
  return folders;
}

// Takes the listing of the folders in walk order: logs the notes found before each folder and
// the folder itself, tells the host where each source begins, and has each file applied: from
// the pipeline when there is one, else decoded in turn.
class WalkedListing final : public ListingSink {
 public:
  WalkedListing(const std::vector<SceneryStep>& steps, const std::string& sceneryRoot,
                Reporter& report, ResultApplier& applier, FilePipeline* pipeline,
                const SavedResults* saved)
      : steps_(steps),
        sceneryRoot_(sceneryRoot),
        report_(report),
        applier_(applier),
        pipeline_(pipeline),
        saved_(saved) {}

  void OnFolder(int index) override {
    if (index == 0) {
      report_.TheHost().OnSourceBegins({0, SourceKind::SceneryFolder, {}, sceneryRoot_});
      return;
    }
    LogNotes();
    const SceneryStep& step = steps_[next_++];
    report_.Log("%s%s\n", "Add-on scenery path found: ", step.text.c_str());
    applier_.SetSource(index);
    report_.TheHost().OnSourceBegins({index, step.source, step.title, step.text});
  }
  void OnBglFile(std::string_view path, const FileKey* key) override {
    applier_.SetKey(key);
    if (pipeline_ != nullptr) {
      pipeline_->ApplyFile(path, applier_);
      return;
    }
    const int entry = saved_ != nullptr && key != nullptr ? saved_->Find(path, *key, cursor_) : -1;
    if (entry >= 0) {
      applier_.ApplySaved(path, *saved_, entry);
    } else {
      applier_.DecodeFile(path);
    }
  }
  void OnUnlistable(const std::string& folder) override { ReportUnlistable(report_, folder); }

  // The notes up to the next folder to walk, or to the end.
  void LogNotes() {
    for (; next_ < steps_.size() && steps_[next_].kind == SceneryStep::Kind::Note; ++next_) {
      report_.Log("%s\n", steps_[next_].text.c_str());
      report_.TheHost().OnSourceSkipped(steps_[next_].text);
    }
  }

 private:
  const std::vector<SceneryStep>& steps_;
  const std::string& sceneryRoot_;
  Reporter& report_;
  ResultApplier& applier_;
  FilePipeline* pipeline_;
  const SavedResults* saved_;
  std::size_t cursor_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

Refresh::Refresh(const Installation& installation, Platform& platform, Host& host,
                 StatusPacer& pacer, const RefreshOptions& options)
    : installation_(installation),
      platform_(platform),
      report_(host),
      options_(options),
      applier_(*tables_, report_, pacer, options.decoder),
      recorder_(options.programVersion) {
  tables_->airportTable.UseHugePages();
  tables_->keyIndex.UseHugePages();
  if (SavesResults()) applier_.RecordInto(recorder_);
}

// The scenery folder, then the folders found beyond it, each a source of its own. Found before
// the walk, logged as the walk reaches them; listed once, by the pipeline when there is one.
void Refresh::Walk() {
  const std::string& sceneryRoot = installation_.sceneryRoot;
  const std::vector<SceneryStep> steps =
      DiscoverSceneryFolders(platform_, sceneryRoot, installation_.prepar3dRoot);
  const std::vector<WalkFolder> folders = FoldersToWalk(sceneryRoot, steps);
  // Parts put in place of the standard ones may watch the passes in walk order, on one thread.
  const SavedResults* saved = savedLoaded_ ? &saved_ : nullptr;
  if (options_.pipeline && options_.decoder.Standard()) {
    FilePipeline pipeline(platform_, folders, options_.decoder, options_.pipelineLimits, saved);
    WalkedListing listing(steps, sceneryRoot, report_, applier_, &pipeline, saved);
    pipeline.Drain(listing);
    listing.LogNotes();
    counts_ = pipeline.Counts();
  } else {
    WalkedListing listing(steps, sceneryRoot, report_, applier_, nullptr, saved);
    ListFolders(platform_, folders, listing);
    listing.LogNotes();
  }
  if (options_.onWalked != nullptr) options_.onWalked(counts_);
  report_.TheHost().OnFilesRead(applier_.FilesRead(), applier_.ResultsReused());
}

// False, after the outcome's box and log line, when too few airports were found to write.
bool Refresh::EnoughAirports() {
  const int stored = tables_->counters.airportsStored;
  if (stored < kNoDataThreshold) {
    constexpr const char* kNoData =
        "Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not written";
    report_.Box(BoxKind::Ok, "ERROR", kNoData);
    report_.Log("%s\n", kNoData);
    return false;
  }
  if (stored < kWriteThreshold) {
    std::array<char, 256> box;
    FormatText(box.data(), box.size(),
               "ERROR, there was less than %i airports found, the file IcaoDbWgdV4.db will not be "
               "written",
               kWriteThreshold);
    report_.Log("%s %i\n",
                "ERROR, there was less than 10000 airports found, the file IcaoDbWgdV4.db will not "
                "be written. Airports found: ",
                stored);
    report_.Box(BoxKind::Ok, "ERROR", TextOf(box));
    return false;
  }
  return true;
}

void Refresh::LogSummary() {
  const RefreshCounters& c = tables_->counters;
  for (const SummaryLine& line : kSummaryLines) {
    if (!line.Shows(c)) continue;
    report_.Log("%s %i\n", line.label, c.*line.counter);
    // The log alone tells the user that missed corrections are harmless.
    if (line.counter != &RefreshCounters::correctionsMissed) continue;
    if (c.correctionsMissed == 1) {
      report_.Log("%s\n",
                  "(Above is okay, you just have one useless airport correction file in your "
                  "installation)");
    } else {
      report_.Log("%s\n",
                  "(Above is okay, you just have some useless airports correction files in your "
                  "installation)");
    }
  }
}

// The "Completed" line, the summary and the final status text of a run that wrote the database.
void Refresh::ReportCompletion(float seconds) {
  std::array<char, 1024> completed;
  std::array<char, 256> status;
  const double shown = seconds;
  const int stored = tables_->counters.airportsStored;
  if (report_.ErrorCount() == 0) {
    FormatText(completed.data(), completed.size(),
               "\r\nCompleted in %.2f seconds. Database refreshed", shown);
    FormatText(status.data(), status.size(), "Completed: %i airports found. Database refreshed ok",
               stored);
  } else {
    FormatText(completed.data(), completed.size(),
               "\r\nCompleted WITH ERROR! Database refreshed, the function took %.2f seconds.",
               shown);
    FormatText(status.data(), status.size(),
               "Completed but with ERRORS: %i airports found. See log !", stored);
  }
  report_.Log("%s\n", completed.data());
  LogSummary();
  report_.Status(TextOf(status));
  report_.TheHost().OnRefreshCompleted(tables_->counters, seconds, report_.ErrorCount());
}

bool Refresh::Run() {
  const std::uint32_t start = platform_.MillisecondClock();
  report_.Log("%s\n", "Refresh database starting...");
  const std::string resultsPath = ResultsPathOf(installation_.databasePath);
  savedLoaded_ = SavesResults() && !options_.readEverything &&
                 ReadResultsFile(resultsPath, options_.programVersion, saved_, report_);
  // The block to save is about the size of the one saved; a little more, for what was added.
  recorder_.Reserve(saved_.Bytes() + saved_.Bytes() / 16);
  Walk();
  saved_.Clear();
  // Lines replaced by add-on airports leave gaps in the table, closed once here.
  CompactAirportTable(*tables_);
  if (!EnoughAirports()) return false;
  // The host looks at the old database while the new one is written beside it.
  const auto replacing = [this] { report_.TheHost().OnDatabaseReplacing(); };
  if (!WriteDatabaseFile(installation_.databasePath, *tables_, report_, replacer_, replacing))
    return false;
  if (SavesResults()) WriteResultsFile(resultsPath, recorder_.Finish(), resultsReplacer_, report_);
  // Unsigned difference: right across the wrap of a 32-bit millisecond clock.
  const std::uint32_t elapsed = platform_.MillisecondClock() - start;
  const auto seconds = static_cast<float>(static_cast<double>(elapsed) / 1000.0);
  ReportCompletion(seconds);
  return true;
}

}  // namespace hangarscan
