// Installation discovery at start-up: the install root from the executable's path, the run log,
// and the Prepar3D scenery root from the add-on's configuration file.
#pragma once

#include <string>

namespace hangarscan {

enum class Discovery { Ready, Abort };

// Sets InstallRoot, LogPath and SceneryRoot and creates the log. On Abort the main window has
// been asked to close. A path the program could not open (an executable path without two
// separators, an install root too long for the paths composed from it) is a configuration that
// cannot be found.
Discovery DiscoverInstallation();

// The configured Prepar3D root (P3DROOTDIR) that SceneryRoot was made from: SceneryRoot without
// the separator and "scenery" start-up put after it. Empty before start-up.
std::string Prepar3dRoot();

}  // namespace hangarscan
