#include "env/scenery_walk.h"

#include <algorithm>

#include "env/find_no_case.h"
#include "platform/path_query.h"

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

// One folder's walk for a listing: its files, but those walked before, and its faults.
class ListingWalker final : public SceneryWalker {
 public:
  ListingWalker(Platform& platform, const WalkFolder& folder, ListingSink& sink)
      : SceneryWalker(platform), folder_(folder), sink_(sink) {}

 protected:
  void OnBglFile(std::string_view path, const ListedKey& key) override {
    if (IsWalkedBelow(folder_.walkedBelow, path)) return;
    FileKey known;
    sink_.OnBglFile(path, key.Get(known) ? &known : nullptr);
  }
  void OnUnlistable(const std::string& folder) override { sink_.OnUnlistable(folder); }
  bool GoOn() override { return sink_.GoOn(); }

 private:
  const WalkFolder& folder_;
  ListingSink& sink_;
};

}  // namespace

void ReportUnlistable(Reporter& report, const std::string& folder) {
  report.Error("Error INVALID_HANDLE_VALUE in FindFirstFile -  See Log file", "Error!", "%s%s\n",
               "Error INVALID_HANDLE_VALUE in FindFirstFile", folder.c_str());
}

bool IsWalkedBelow(const std::vector<std::string>& walkedBelow, std::string_view path) {
  for (const std::string& below : walkedBelow) {
    if (path.size() > below.size() && path[below.size()] == kPathSeparator &&
        FoldPathCase(std::string(path.substr(0, below.size()))) == below) {
      return true;
    }
  }
  return false;
}

void ListFolders(Platform& platform, std::span<const WalkFolder> folders, ListingSink& sink) {
  for (std::size_t i = 0; i < folders.size() && sink.GoOn(); ++i) {
    sink.OnFolder(static_cast<int>(i));
    ListingWalker walker(platform, folders[i], sink);
    walker.Walk(folders[i].folder);
  }
}

bool SceneryWalker::IsBeingWalked(const std::string& folder, FolderId& id) const {
  if (!IdentifyFolder(folder, id)) return false;
  const auto walking = walking_.begin() + static_cast<std::ptrdiff_t>(depth_);
  return std::find(walking_.begin(), walking, id) != walking;
}

void SceneryWalker::Walk(const std::string& folder) {
  // One child path per level, reused for every entry of this folder.
  std::string child = folder + kPathSeparator;
  const std::size_t base = child.size();
  const auto visit = [this, &child, base](std::string_view name, bool isDirectory,
                                          const ListedKey& key) {
    // A leading full stop skips "." and ".."; an empty name would walk this folder again.
    if (name.empty() || name.front() == '.' || !GoOn()) return;
    child.resize(base);
    child.append(name);
    if (isDirectory) {
      Walk(child);
    } else if (FindNoCase(name, ".bgl") != std::string_view::npos) {
      // A path too long to open is refused there with the report of a BGL that cannot be opened.
      OnBglFile(child, key);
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

}  // namespace hangarscan
