#include "tests/support/test_env.h"

#include <atomic>
#include <chrono>
#include <filesystem>

#include "base/text.h"
#include "bglwriter/bgl_writer.h"
#include "platform/file_hooks.h"
#include "platform/file_io.h"

namespace hangarscan {

void PrintTo(const PlatformEvent& event, std::ostream* out) {
  static constexpr const char* kKinds[] = {"Box", "Status", "Close", "ShellOpen", "Log"};
  *out << kKinds[static_cast<int>(event.kind)];
  if (event.kind == PlatformEvent::Kind::Box) {
    *out << " " << static_cast<int>(event.box) << " \"" << event.caption << "\"";
  }
  *out << " \"" << event.text << "\"";
}

}  // namespace hangarscan

namespace hangarscan::fixture {
namespace {

std::atomic<int> gDirCount{0};

}  // namespace

TempDir::TempDir() {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / "hangarscan-tests";
  fs::create_directories(base);
  const std::string name =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
      std::to_string(gDirCount++);
  const fs::path folder = base / name;
  fs::create_directories(folder);
  path_ = folder.string();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Join(const std::string& relative) const {
  std::string result = path_ + kPathSeparator + relative;
  for (char& c : result) {
    if (c == '/') c = kPathSeparator;
  }
  return result;
}

void RecordingHost::OnSourceBegins(const SourceStart& source) {
  sources.push_back(
      {source.index, source.kind, std::string(source.title), std::string(source.folder)});
}

void RecordingHost::OnAirportLine(const AirportLineEvent& line) {
  lines.push_back({line.change, line.line, line.source, line.identField, std::string(line.ident),
                   std::string(line.name), line.latitude, line.longitude});
}

CoreTest::CoreTest() {
  ArmFileFault({});
  ArmReadFault({});
}

CoreTest::~CoreTest() {
  ArmFileFault({});
  ArmReadFault({});
}

ResultApplier& CoreTest::Applier() {
  if (!applier_) applier_.emplace(*tables, reporter, pacer, parts);
  return *applier_;
}

void CoreTest::ResetRun() {
  tables->airportTable.Clear();
  tables->airportKeyList.fill(0);
  tables->keyIndex.Clear();
  tables->counters = {};
  Applier().StartFile("");
  errorBase_ = reporter.ErrorCount();
}

std::string CoreTest::DecodeFile(const BglFile& file, const std::string& name) {
  const std::string path = dir.Join(name);
  file.WriteTo(path);
  Applier().DecodeFile(path);
  return path;
}

void CoreTest::WalkAndDecode(const std::vector<std::string>& folders) {
  std::vector<WalkFolder> walked;
  for (const std::string& folder : folders)
    walked.push_back({folder, {}});
  ReportingSink sink(reporter, [this](std::string_view path) { Applier().DecodeFile(path); });
  ListFolders(*platform, walked, sink);
}

namespace {
AirportTables* gRunningTables = nullptr;
}  // namespace

AirportTables* RunningTables() {
  return gRunningTables;
}

bool CoreTest::RunRefresh(Host& through) {
  RefreshOptions options;
  options.decoder = parts;
  options.pipeline = withPipeline;
  options.readEverything = readEverything;
  refresh_.emplace(installation, *platform, through, pacer, options);
  // The refresh owns its tables; a test's handlers stand in for the decoders that fill them.
  gRunningTables = const_cast<AirportTables*>(&refresh_->Tables());
  const bool written = refresh_->Run();
  gRunningTables = nullptr;
  return written;
}

int CoreTest::RefreshErrorCount() const {
  if (!refresh_) {
    ADD_FAILURE() << "no refresh ran";
    return -1;
  }
  return refresh_->ErrorCount();
}

Installation CoreTest::TestInstallation() const {
  const std::string root = dir.Path() + kPathSeparator;
  return {root, LogPath(), dir.Join("P3D"), dir.Join("P3D/scenery"),
          root + "Bin" + kPathSeparator + "IcaoDbWgdV4.db"};
}

std::string CoreTest::LogBytes() const {
  const auto bytes = ReadFileBytes(LogPath());
  return {bytes.begin(), bytes.end()};
}

std::string CoreTest::LogTexts() const {
  std::string all;
  for (const PlatformEvent& event : platform->Only(PlatformEvent::Kind::Log))
    all += event.text;
  return all;
}

void StoreTableLine(AirportTables& tables, std::string_view line) {
  tables.airportTable.Append(line);
  ++tables.counters.airportsStored;
}

}  // namespace hangarscan::fixture
