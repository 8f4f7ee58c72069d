// The scenery walk: every file below a folder whose name contains ".bgl" is handed on the moment
// the listing returns it, depth-first, in listing order. The refresh lists each of its folders
// once (ListFolders); the walk and its file pipeline both take that one sequence.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/reporter.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

// The walk's rules, for whoever walks a tree: entries whose name begins with a full stop are
// skipped; folders are walked, never handed over; a folder whose path would be longer than a
// path may be, or that loops back into the walk, is refused like one that cannot be listed.
class SceneryWalker {
 public:
  explicit SceneryWalker(Platform& platform) : platform_(platform) {}
  SceneryWalker(const SceneryWalker&) = delete;
  SceneryWalker& operator=(const SceneryWalker&) = delete;
  virtual ~SceneryWalker() = default;

  void Walk(const std::string& folder);

 protected:
  // `key` tells the file's key as its folder's listing gives it.
  virtual void OnBglFile(std::string_view path, const ListedKey& key) = 0;
  virtual void OnUnlistable(const std::string& folder) = 0;
  // False passes over the rest of the walk without listing it.
  virtual bool GoOn() { return true; }

 private:
  bool IsBeingWalked(const std::string& folder, FolderId& id) const;

  Platform& platform_;
  // The folders being walked, outermost first. Each level adds a separator and a name to a path
  // of at most 259 characters, so no walk goes deeper than this.
  std::array<FolderId, kMaxPathLength / 2 + 1> walking_;
  std::size_t depth_ = 0;
};

// The refresh's report of a folder that cannot be listed: one error, and the walk goes on.
void ReportUnlistable(Reporter& report, const std::string& folder);

// A folder the refresh walks, and the folders below it, spelled as the walk spells them and with
// a-z folded where the system ignores case, whose files were walked before: they are passed over.
struct WalkFolder {
  std::string folder;
  std::vector<std::string> walkedBelow;
};

// True for a file below one of the folders: its path goes on after one of them and a separator.
bool IsWalkedBelow(const std::vector<std::string>& walkedBelow, std::string_view path);

// What the listing of the refresh's folders hands over, in walk order.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  virtual void OnFolder(int index) = 0;  // the walk of folders[index] begins
  // `key`: the file's key as its folder's listing gave it; null when it could not be told.
  virtual void OnBglFile(std::string_view path, const FileKey* key) = 0;
  virtual void OnUnlistable(const std::string& folder) = 0;
  // False passes over the rest of the listing.
  virtual bool GoOn() { return true; }
};

// Lists the folders in turn by the walk's rules, each file below a folder's walkedBelow passed
// over.
void ListFolders(Platform& platform, std::span<const WalkFolder> folders, ListingSink& sink);

}  // namespace hangarscan
