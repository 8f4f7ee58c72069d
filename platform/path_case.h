// Paths spelled as Windows finds them. A Prepar3D installed under Wine keeps Windows' spelling
// ("Scenery", "Lockheed Martin"), and its configuration files spell paths in any case; Windows
// finds them all, since its names ignore case. Where names are case-sensitive, a path is resolved
// here before it is opened or walked.
#pragma once

#include <string>

namespace hangarscan {

// The path with each part that does not exist as spelled replaced by the first entry of its
// folder, in listing order, that equals it with a-z folded to A-Z (so of the same length). A part
// that no entry equals is left as spelled, and so is everything after it. Separators, "." and
// ".." stay as they are, and a path whose every part exists comes back unchanged. On Windows,
// whose names ignore case, the path as it is.
std::string ResolvePathCase(const std::string& path);

}  // namespace hangarscan
