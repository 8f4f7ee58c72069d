#include "platform/win32/win32_platform.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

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

// Closes a FindFirstFileA listing when it goes out of scope.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (Valid()) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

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

bool Win32Platform::ListDirectory(const std::string& folder, const ListingVisitor& visit) {
  const std::string pattern = folder + "\\*.*";
  WIN32_FIND_DATAA entry;
  FindHandle listing(FindFirstFileA(pattern.c_str(), &entry));
  if (!listing.Valid()) return false;
  do {
    visit(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(listing.Get(), &entry));
  return true;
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
