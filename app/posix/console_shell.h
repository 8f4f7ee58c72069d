// The console stand-in for the main window: prints the window, runs installation discovery, then
// takes commands one a line from standard input until exit or the end of input.
#pragma once

#include <cstdio>

#include "platform/posix/posix_platform.h"
#include "refresh/refresh.h"

namespace hangarscan {

// The process exit code: 0 after exit, 1 when installation discovery aborted, 2 when another
// program runs on the same installation (this one then says so on the standard error stream,
// prints no window and touches no file). Without `report`, refreshes write no refresh report.
int RunConsoleShell(PosixPlatform& platform, std::FILE* out, const RefreshOptions& options = {},
                    bool report = true);

}  // namespace hangarscan
