// The POSIX build's program start: the console stands in for the dialog.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/posix/console_shell.h"
#include "platform/posix/posix_platform.h"

namespace {

// Files opened: by a worker or by the walk, a file both had counted twice.
void PrintCounts(const hangarscan::PipelineCounts& counts) {
  std::fprintf(stderr,
               "BGL files opened %llu, saved results reused %llu; decoded by workers %llu, by "
               "the walk %llu; workers' results not used: changed %llu, read failed %llu, "
               "overflowed %llu, table full %llu\n",
               static_cast<unsigned long long>(counts.byWorkers + counts.byWalk),
               static_cast<unsigned long long>(counts.reused),
               static_cast<unsigned long long>(counts.byWorkers),
               static_cast<unsigned long long>(counts.byWalk),
               static_cast<unsigned long long>(counts.changed),
               static_cast<unsigned long long>(counts.readFailed),
               static_cast<unsigned long long>(counts.overflowed),
               static_cast<unsigned long long>(counts.tableFull));
}

}  // namespace

int main() {
  hangarscan::PosixPlatform platform(stdin, stdout);
  hangarscan::RefreshOptions options;
  // The benchmark's switch, to show what the pipeline gains or costs in the same run.
  const char* pipeline = std::getenv("HANGARSCAN_BENCH_PIPELINE");
  options.pipeline = pipeline == nullptr || std::string_view(pipeline) != "off";
  if (std::getenv("HANGARSCAN_BENCH_COUNTS") != nullptr) options.onWalked = PrintCounts;
  return hangarscan::RunConsoleShell(platform, stdout, options);
}
