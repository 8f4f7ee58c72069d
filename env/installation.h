// Start-up: the add-on folder from the executable's path, and from the add-on's configuration
// file the Prepar3D root and its scenery folder. What it finds is one value that everything
// after start-up is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/reporter.h"

namespace hangarscan {

// Where the running executable says the add-on is: the folder above the executable's folder.
struct AddOnFolder {
  std::optional<std::string>
      folder;               // without a separator at its end; none without two in the path
  std::string installRoot;  // folder and a separator; empty when unknown or too long
  std::string logPath;      // installRoot + "log.txt"; empty when none can be opened
};

AddOnFolder LocateAddOnFolder(std::string_view executablePath);

// The installation as start-up found it; never changed afterwards.
struct Installation {
  std::string installRoot;   // ends with the path separator
  std::string logPath;       // empty when the log cannot be opened
  std::string prepar3dRoot;  // P3DROOTDIR as configured
  std::string sceneryRoot;   // prepar3dRoot, a separator and "scenery"
  std::string databasePath;  // installRoot + "Bin" + separator + "IcaoDbWgdV4.db"
};

// Reads the add-on's configuration (asking, when the v4 file is missing, whether to use the
// older one) and logs what it found. None when the program is to end, after the boxes and the
// log line that say why. A path the program could not open (a configuration path too long, a
// scenery folder too long to list) is a configuration that cannot be found or used.
std::optional<Installation> ReadInstallation(const AddOnFolder& addOn, Reporter& report);

}  // namespace hangarscan
