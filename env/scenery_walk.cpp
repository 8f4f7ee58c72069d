#include "env/scenery_walk.h"

#include <algorithm>

#include "env/find_no_case.h"

namespace hangarscan {
namespace {

// Keeps a folder's identity on its walker's stack while it is listed.
class Walking {
 public:
  Walking(FolderId* stack, std::size_t& depth, const FolderId& id) : depth_(depth) {
    stack[depth_++] = id;
  }
  ~Walking() { --depth_; }
  Walking(const Walking&) = delete;
  Walking& operator=(const Walking&) = delete;

 private:
  std::size_t& depth_;
};

class ReportingWalker final : public SceneryWalker {
 public:
  ReportingWalker(Platform& platform, Reporter& report, const BglFileAction& onBglFile)
      : SceneryWalker(platform), report_(report), onBglFile_(onBglFile) {}

 protected:
  void OnBglFile(std::string_view path) override { onBglFile_(path); }
  void OnUnlistable(const std::string& folder) override {
    report_.Error("Error INVALID_HANDLE_VALUE in FindFirstFile -  See Log file", "Error!", "%s%s\n",
                  "Error INVALID_HANDLE_VALUE in FindFirstFile", folder.c_str());
  }

 private:
  Reporter& report_;
  const BglFileAction& onBglFile_;
};

}  // namespace

bool SceneryWalker::IsBeingWalked(const std::string& folder, FolderId& id) const {
  if (!IdentifyFolder(folder, id)) return false;
  const auto walking = walking_.begin() + static_cast<std::ptrdiff_t>(depth_);
  return std::find(walking_.begin(), walking, id) != walking;
}

void SceneryWalker::Walk(const std::string& folder) {
  // One child path per level, reused for every entry of this folder.
  std::string child = folder + kPathSeparator;
  const std::size_t base = child.size();
  const auto visit = [this, &child, base](std::string_view name, bool isDirectory) {
    // A leading full stop skips "." and ".."; an empty name would walk this folder again.
    if (name.empty() || name.front() == '.' || !GoOn()) return;
    child.resize(base);
    child.append(name);
    if (isDirectory) {
      Walk(child);
    } else if (FindNoCase(name, ".bgl") != std::string_view::npos) {
      // A path too long to open is refused there with the report of a BGL that cannot be opened.
      OnBglFile(child);
    }
  };
  // A folder path longer than a path may be cannot be listed on Windows; refuse it the same way
  // on every build. A folder met again inside itself, through a link or junction, would be
  // walked again and again until its path outgrew the limit; with two such links, 2^n times.
  FolderId id;
  if (folder.size() <= kMaxPathLength && depth_ < walking_.size() && !IsBeingWalked(folder, id)) {
    const Walking guard(walking_.data(), depth_, id);
    if (platform_.ListDirectory(folder, visit)) return;
  }
  OnUnlistable(folder);
}

void WalkScenery(Platform& platform, Reporter& report, const std::string& folder,
                 const BglFileAction& onBglFile) {
  ReportingWalker walker(platform, report, onBglFile);
  walker.Walk(folder);
}

}  // namespace hangarscan
