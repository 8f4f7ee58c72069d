#include "platform/win32/win32_platform.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace hangarscan {
namespace {

UINT StyleOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Ok:
      return MB_OK;
    case BoxKind::OkQuestion:
      return MB_OK | MB_ICONQUESTION;
    case BoxKind::OkInformation:
      return MB_OK | MB_ICONINFORMATION;
    case BoxKind::YesNoQuestion:
      return MB_YESNO | MB_ICONQUESTION;
  }
  return MB_OK;
}

// A folder opened to list it; closed when it goes out of scope.
class FolderHandle {
 public:
  explicit FolderHandle(const std::string& folder)
      : handle_(CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~FolderHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The listing's own record of the entry: no open of the file.
class ListedInfoKey final : public ListedKey {
 public:
  explicit ListedInfoKey(const FILE_ID_BOTH_DIR_INFO& info) : info_(info) {}
  bool Get(FileKey& key) const override {
    if ((info_.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
      return false;
    key = {static_cast<std::uint64_t>(info_.EndOfFile.QuadPart), info_.LastWriteTime.QuadPart,
           static_cast<std::uint64_t>(info_.FileId.QuadPart), info_.ChangeTime.QuadPart};
    return true;
  }

 private:
  const FILE_ID_BOTH_DIR_INFO& info_;
};

// The name in the ANSI code page, as the program's file calls take it; false when it has none.
bool AnsiName(const std::wstring& wide, std::string& name) {
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  name.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, name.data(), size, nullptr, nullptr);
  return true;
}

// Visits the entries of one block of the listing; each record says where the next one begins.
// Records are copied out of the block, each checked to lie within what the system wrote.
void VisitBlock(const std::uint8_t* block, std::size_t size, const ListingVisitor& visit) {
  constexpr std::size_t kFixed = offsetof(FILE_ID_BOTH_DIR_INFO, FileName);
  FILE_ID_BOTH_DIR_INFO info;
  std::wstring wide;
  std::string name;
  for (std::size_t at = 0; kFixed <= size - at;) {
    std::memcpy(&info, block + at, kFixed);
    const std::size_t nameBytes = info.FileNameLength;
    if (nameBytes > size - at - kFixed) return;
    wide.resize(nameBytes / sizeof(WCHAR));
    std::memcpy(wide.data(), block + at + kFixed, wide.size() * sizeof(WCHAR));
    if (AnsiName(wide, name))
      visit(name, (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, ListedInfoKey(info));
    if (info.NextEntryOffset == 0 || info.NextEntryOffset > size - at) return;
    at += info.NextEntryOffset;
  }
}

}  // namespace

BoxAnswer Win32Platform::ShowMessageBox(BoxKind kind, std::string_view caption,
                                        std::string_view text) {
  const int answer =
      MessageBoxA(nullptr, std::string(text).c_str(), std::string(caption).c_str(), StyleOf(kind));
  if (kind != BoxKind::YesNoQuestion) return BoxAnswer::Ok;
  return answer == IDYES ? BoxAnswer::Yes : BoxAnswer::No;
}

void Win32Platform::SetStatusText(std::string_view text) {
  if (dialog_ == nullptr) return;
  // Sent, not posted: the texts are shown in their order, each before the refresh goes on.
  const std::string shown(text);
  SendMessageA(dialog_, kStatusTextMessage, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void Win32Platform::RequestClose() {
  if (dialog_ != nullptr) PostMessageA(dialog_, WM_CLOSE, 0, 0);
}

std::string Win32Platform::ExecutablePath() {
  char path[520] = {};
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
  return path;
}

LocalDateTime Win32Platform::LocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
}

// The folder's listing with each file's ID and change time (FileIdBothDirectoryInfo): what the
// saved results of files are keyed by, at no open of each file. A listing that fails part way
// ends there, as FindNextFile's did.
bool Win32Platform::ListDirectory(const std::string& folder, const ListingVisitor& visit) {
  const FolderHandle listing(folder);
  if (!listing.Valid()) return false;
  alignas(8) std::array<std::uint8_t, 64 * 1024> block;
  for (bool first = true;; first = false) {
    const FILE_INFO_BY_HANDLE_CLASS kind =
        first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (GetFileInformationByHandleEx(listing.Get(), kind, block.data(),
                                     static_cast<DWORD>(block.size())) == 0)
      return !first || GetLastError() == ERROR_NO_MORE_FILES;
    VisitBlock(block.data(), block.size(), visit);
  }
}

void Win32Platform::ShellOpen(const std::string& path) {
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string Win32Platform::KnownFolderPath(KnownFolder folder) {
  const KNOWNFOLDERID& id = folder == KnownFolder::ProgramData      ? FOLDERID_ProgramData
                            : folder == KnownFolder::RoamingAppData ? FOLDERID_RoamingAppData
                                                                    : FOLDERID_Documents;
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &wide))) {
    // A name the code page cannot spell would open nothing: such a folder is not searched.
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
    if (size > 1 && !lossy) {
      path.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, path.data(), size, nullptr,
                          nullptr);
      path.resize(static_cast<std::size_t>(size - 1));
    }
  }
  CoTaskMemFree(wide);
  return path;
}

}  // namespace hangarscan
