// The saved results' file "IcaoDbWgdV4.results" in the add-on's Bin folder, beside the database
// (bgl/saved_results.h holds what is in it). Written as the database is, beside the old file and
// renamed over it, so a failure or a kill at any point leaves the old file whole or none. Read
// in one read into memory; a file that is not what this program saved is not used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/reporter.h"
#include "bgl/saved_results.h"
#include "platform/file_io.h"

namespace hangarscan {

// The file's path: the database's, with ".results" for ".db".
std::string ResultsPathOf(const std::string& databasePath);

// Reads the file into `saved`. False when nothing was loaded: silently when there is no file,
// else after one log line that says why.
bool ReadResultsFile(const std::string& path, std::string_view programVersion, SavedResults& saved,
                     Reporter& report);

// Puts the block in place of the file. False after one log line when it could not: the old file
// is then as it was.
bool WriteResultsFile(const std::string& path, std::span<const std::uint8_t> block,
                      FileReplacer& replacer, Reporter& report);

}  // namespace hangarscan
