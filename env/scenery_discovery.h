// The scenery folders Prepar3D v4 loads besides its own scenery folder: the active areas of its
// Scenery Library, then the Scenery components of its add-on packages, found in the order and
// the places below. The refresh walks them after SceneryRoot, each with the same walk.
//
// Where, in order (Windows names; on POSIX the known folders come from PROGRAMDATA, APPDATA and
// $HOME/Documents):
// 1. <ProgramData>\Lockheed Martin\Prepar3D v4\scenery.cfg: the active areas by Layer, then N;
//    a relative Local lies below the Prepar3D root.
// 2. <ProgramData>\Lockheed Martin\Prepar3D v4\add-ons.cfg: its active packages by N, then the
//    packages in the sub-folders of its active discovery folders, by N, each in listing order;
//    then the same of <AppData>\Lockheed Martin\Prepar3D v4\add-ons.cfg. A relative path there
//    lies below the file's folder.
// 3. The packages in the sub-folders of <Documents>\Prepar3D v4 Add-ons, then of
//    <Documents>\Prepar3D v4 Files\Add-ons, in listing order.
// A package is a folder holding add-on.xml; its Scenery components name folders, relative to it
// unless absolute. A package met twice is read once.
//
// A folder equal to or inside SceneryRoot, or one walked before it, or inside one, is passed
// over without a word: a real Scenery Library lists hundreds of areas of the scenery folder.
// Below a folder that holds one walked before it, the files of that one are passed over, so no
// file gives its lines twice. Folders are compared by their paths as the system resolves them
// (links followed, "." and ".." resolved), on Windows without regard to case.
//
// Log lines, each where its folder would have been walked: a configured folder, package or
// add-on.xml that does not exist; a file here that exists but cannot be read or has a fault
// (naming its line). A configuration file that does not exist, an inactive entry and a
// sub-folder without add-on.xml get none. Nothing here is an error of the run.
#pragma once

#include <string>
#include <vector>

#include "env/scenery_walk.h"

namespace hangarscan {

struct SceneryStep {
  enum class Kind {
    Walk,  // text is the folder to walk
    Note,  // text is a log line, without its line feed
  };
  Kind kind = Kind::Note;
  std::string text;
  // Walk: folders below this one, spelled as the walk will spell them, whose files were walked
  // already.
  std::vector<std::string> walkedBelow;
  // Walk: what gave the folder, and its Title or its package's name.
  SourceKind source = SourceKind::SceneryLibraryArea;
  std::string title;
};

// The steps in the order of the refresh; reads the configuration, logs nothing. The Prepar3D
// root is the configured one that SceneryRoot was made from.
std::vector<SceneryStep> DiscoverSceneryFolders(Platform& platform, const std::string& sceneryRoot,
                                                const std::string& prepar3dRoot);

// The key folders are compared by: the path as the system resolves it, lexically normalised,
// case-folded where the system ignores case. Two programs compare their add-on folders so too.
std::string FolderKey(const std::string& folder);

}  // namespace hangarscan
