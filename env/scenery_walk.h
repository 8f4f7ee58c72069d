// The scenery walk: every file below a folder whose name contains ".bgl" is handed to an action
// (the refresh's is DecodeBglFile) the moment the listing returns it, depth-first, in listing
// order.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  virtual void OnBglFile(std::string_view path) = 0;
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

using BglFileAction = std::function<void(std::string_view path)>;

// The refresh's walk: a folder that cannot be listed is reported once and skipped. The
// benchmark's I/O floor walks the same tree in the same order with an action of its own.
void WalkScenery(Platform& platform, Reporter& report, const std::string& folder,
                 const BglFileAction& onBglFile);

}  // namespace hangarscan
