// The console program as it was before the refresh report: the same refreshes, no report. The
// benchmark runs it beside the program to measure what the report costs.
#include <cstdio>

#include "app/posix/console_shell.h"
#include "platform/posix/posix_platform.h"

int main() {
  hangarscan::PosixPlatform platform(stdin, stdout);
  return hangarscan::RunConsoleShell(platform, stdout, {}, false);
}
