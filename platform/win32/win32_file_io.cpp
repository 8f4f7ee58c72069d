// The file layer's calls on Windows: handles, shared modes and the C runtime's 64-bit seeks.
#include "platform/native_file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/file_io.h"

namespace hangarscan {
namespace {

bool StampOfHandle(HANDLE handle, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  const auto high = [](DWORD high32, DWORD low32) {
    return (static_cast<std::uint64_t>(high32) << 32) | low32;
  };
  stamp = {info.dwVolumeSerialNumber, high(info.nFileIndexHigh, info.nFileIndexLow),
           high(info.nFileSizeHigh, info.nFileSizeLow),
           static_cast<std::int64_t>(
               high(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))};
  return true;
}

}  // namespace

namespace native_file_io {

// Shared for deletion only: no other writer or reader gets in, while the holder's own MoveFileEx
// and DeleteFile still work on the file it holds. The sharing check comes before the truncation.
std::FILE* OpenHeld(const std::string& path, std::intptr_t& hold) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // The stream gets a handle of its own, so that closing it keeps the file held.
  HANDLE copy = nullptr;
  std::FILE* stream = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (DuplicateHandle(process, file, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(copy), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(copy);
    } else if ((stream = _fdopen(fd, "wb")) == nullptr) {
      _close(fd);
    }
  }
  if (stream == nullptr) {
    CloseHandle(file);
    return nullptr;
  }
  hold = reinterpret_cast<std::intptr_t>(file);
  return stream;
}

void ReleaseHold(std::intptr_t hold) {
  CloseHandle(reinterpret_cast<HANDLE>(hold));
}

std::FILE* OpenToRead(const std::string& path) {
  return std::fopen(path.c_str(), "rb");
}

std::size_t ReadOnceAt(std::FILE* stream, std::uint64_t offset, std::uint8_t* buffer,
                       std::size_t count, bool& failed) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (ReadFile(handle, buffer, asked, &read, &at) != 0) return read;
  failed = GetLastError() != ERROR_HANDLE_EOF;
  return 0;
}

bool SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
  return _fseeki64(stream, static_cast<__int64>(offset), origin) == 0;
}

std::int64_t TellStream(std::FILE* stream) {
  return _ftelli64(stream);
}

bool RenameOver(const std::string& source, const std::string& target) {
  return MoveFileExA(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::intptr_t HoldReplaced(const std::string& /*target*/) {
  return kNoHold;
}

}  // namespace native_file_io

// Windows has no call that starts the write-back without waiting for it.
void TextOutFile::StartWriteBack() {}

bool BinaryInFile::Stamp(FileStamp& stamp) {
  return StampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))), stamp);
}

bool StampFile(const std::string& path, FileStamp& stamp) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool stamped = StampOfHandle(file, stamp);
  CloseHandle(file);
  return stamped;
}

// As the folder's listing tells it: the file ID, the size, the last-write and the change time.
bool KeyFile(const std::string& path, FileKey& key) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileStamp stamp;
  FILE_BASIC_INFO times;
  const bool keyed = StampOfHandle(file, stamp) &&
                     GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) != 0;
  CloseHandle(file);
  if (keyed) key = {stamp.size, stamp.written, stamp.index, times.ChangeTime.QuadPart};
  return keyed;
}

bool IdentifyFolder(const std::string& path, FolderId& id) {
  const HANDLE folder =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!known) return false;
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

}  // namespace hangarscan
