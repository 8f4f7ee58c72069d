// The database file "IcaoDbWgdV4.db" in the add-on's Bin folder: three header lines, then the
// table's record lines exactly as stored. It is written beside the old file and replaces it in one
// rename, so a failure at any point leaves the old database whole. Of two refreshes at once, only
// the one that holds the temporary file writes it and renames it into place.
#pragma once

#include <functional>
#include <string>

#include "base/airport_tables.h"
#include "base/reporter.h"
#include "platform/file_io.h"

namespace hangarscan {

// Writes lines 0 to AirportsStored - 1 of the AirportTable to `path`. False after its own box and
// log line when the file could not be opened or written; the error count is never changed.
// Once the temporary file is held, `meanwhile` runs on the caller's thread while another thread
// writes the lines into it: the old file is still whole until `meanwhile` returns. It must not
// change the tables. `replacer` puts the new file in place of the old one.
bool WriteDatabaseFile(const std::string& path, const AirportTables& tables, Reporter& report,
                       FileReplacer& replacer, const std::function<void()>& meanwhile = {});

}  // namespace hangarscan
