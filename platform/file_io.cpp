#include "platform/file_io.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// windows.h names its own ReplaceFile this way, which would rename this layer's function.
#undef ReplaceFile
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef HANGARSCAN_TEST_HOOKS
#include "platform/file_hooks.h"
#endif

namespace hangarscan {
namespace {

#ifdef HANGARSCAN_TEST_HOOKS
using file_hooks::Faulted;
using file_hooks::Opened;
using file_hooks::OpenedToRead;
using file_hooks::OpenToReadFaulted;
using file_hooks::ReadFaulted;
using file_hooks::Written;
#else
constexpr bool Faulted(FileOp) {
  return false;
}
void Opened(const std::FILE*, const std::string&) {}
void Written(const std::FILE*, std::string_view) {}
constexpr bool OpenToReadFaulted(const std::string&) {
  return false;
}
void OpenedToRead(const std::FILE*, const std::string&) {}
constexpr bool ReadFaulted(const std::FILE*, std::size_t&) {
  return false;
}
#endif

const char* ModeString(WriteMode mode) {
  switch (mode) {
    case WriteMode::Truncate:
    case WriteMode::Exclusive:
      return "wb";
    case WriteMode::Append:
      return "ab";
    case WriteMode::Update:
      return "r+b";
  }
  return "wb";
}

constexpr std::intptr_t kNoHold = -1;

#ifdef _WIN32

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

#else

// The lock is taken before the truncation, on what was opened. By then the path may name another
// file, when the one opened was renamed into place by its holder; that file is not ours to touch.
bool LockedAndStillNamed(int fd, const std::string& path) {
  struct stat held;
  struct stat named;
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
         stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

std::FILE* OpenHeld(const std::string& path, std::intptr_t& hold) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* stream = nullptr;
  if (LockedAndStillNamed(fd, path) && ftruncate(fd, 0) == 0) {
    // The stream gets a descriptor of its own, so that closing it keeps the lock.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0 && (stream = fdopen(copy, "wb")) == nullptr) close(copy);
  }
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  hold = fd;
  return stream;
}

void ReleaseHold(std::intptr_t hold) {
  close(static_cast<int>(hold));
}

#endif

}  // namespace

TextOutFile::~TextOutFile() {
  if (stream_ != nullptr) {
    WritePending();
    std::fclose(stream_);
  }
  if (hold_ != kNoHold) ReleaseHold(hold_);
}

bool TextOutFile::Open(const std::string& path, WriteMode mode) {
  if (stream_ != nullptr || hold_ != kNoHold || Faulted(FileOp::Open)) return false;
  stream_ = mode == WriteMode::Exclusive ? OpenHeld(path, hold_)
                                         : std::fopen(path.c_str(), ModeString(mode));
  // Writes go out in large blocks: a database is a few megabytes.
  if (stream_ != nullptr) {
    if (buffer_ == nullptr) buffer_.reset(new (std::nothrow) char[kWriteBufferBytes]);
    if (buffer_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
  }
  Opened(stream_, path);
  return stream_ != nullptr;
}

bool TextOutFile::Write(std::string_view text) {
  Written(stream_, text);
  if (Faulted(FileOp::Write)) return false;
  bool ok = true;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    ok &= Pend(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    ok &= Pend("\r\n");
    text.remove_prefix(lf + 1);
  }
  return ok;
}

bool TextOutFile::Pend(std::string_view bytes) {
  if (buffer_ == nullptr)
    return std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
  bool ok = true;
  while (bytes.size() > kWriteBufferBytes - pending_) {
    const std::size_t room = kWriteBufferBytes - pending_;
    std::memcpy(buffer_.get() + pending_, bytes.data(), room);
    pending_ += room;
    bytes.remove_prefix(room);
    ok &= WritePending();
  }
  std::memcpy(buffer_.get() + pending_, bytes.data(), bytes.size());
  pending_ += bytes.size();
  return ok;
}

bool TextOutFile::WritePending() {
  const std::size_t count = std::exchange(pending_, 0);
  return count == 0 || std::fwrite(buffer_.get(), 1, count, stream_) == count;
}

bool TextOutFile::Flush() {
  if (Faulted(FileOp::Flush)) return false;
  const bool written = WritePending();
  return std::fflush(stream_) == 0 && written;
}

void TextOutFile::StartWriteBack() {
#ifdef __linux__
  if (stream_ != nullptr) sync_file_range(fileno(stream_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool TextOutFile::Close() {
  const bool written = WritePending();
  std::FILE* stream = stream_;
  stream_ = nullptr;
  const bool faulted = Faulted(FileOp::Close);
  return std::fclose(stream) == 0 && written && !faulted;
}

BinaryInFile::~BinaryInFile() {
  Close();
}

bool BinaryInFile::Open(const std::string& path) {
  Close();
  if (OpenToReadFaulted(path)) return false;
#ifdef _WIN32
  stream_ = std::fopen(path.c_str(), "rb");
#else
  // A named pipe without a writer would hold the open forever; opened without waiting, it reads
  // as an empty file.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) stream_ = fdopen(fd, "rb");
  if (stream_ == nullptr) close(fd);
#endif
  OpenedToRead(stream_, path);
  return stream_ != nullptr;
}

void BinaryInFile::Close() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  failed_ = false;
}

std::size_t BinaryInFile::Read(void* buffer, std::size_t count) {
  std::size_t allowed = count;
  const bool faulted = ReadFaulted(stream_, allowed);
  const std::size_t read = std::fread(buffer, 1, allowed, stream_);
  if (faulted || (read < count && std::ferror(stream_) != 0)) failed_ = true;
  return read;
}

namespace {

// One system read at `offset` into `buffer`: how many bytes arrived, none at the end of the file
// or after an error, which sets `failed`.
std::size_t ReadOnceAt(std::FILE* stream, std::uint64_t offset, std::uint8_t* buffer,
                       std::size_t count, bool& failed) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (ReadFile(handle, buffer, asked, &read, &at) != 0) return read;
  failed = GetLastError() != ERROR_HANDLE_EOF;
  return 0;
#else
  ssize_t read = 0;
  do {
    read = pread(fileno(stream), buffer, count, static_cast<off_t>(offset));
  } while (read < 0 && errno == EINTR);
  failed = read < 0;
  return read > 0 ? static_cast<std::size_t>(read) : 0;
#endif
}

}  // namespace

std::size_t BinaryInFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  std::size_t allowed = count;
  const bool faulted = ReadFaulted(stream_, allowed);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  bool failed = false;
  while (done < allowed) {
    const std::size_t read =
        ReadOnceAt(stream_, offset + done, bytes + done, allowed - done, failed);
    if (read == 0) break;
    done += read;
  }
  if (faulted || failed) failed_ = true;
  return done;
}

bool BinaryInFile::Seek(std::uint64_t offset) {
  std::size_t none = 0;
  if (ReadFaulted(stream_, none)) return false;
#ifdef _WIN32
  return _fseeki64(stream_, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

namespace {

std::int64_t TellOffset(std::FILE* stream) {
#ifdef _WIN32
  return _ftelli64(stream);
#else
  return ftello(stream);
#endif
}

bool SeekEnd(std::FILE* stream) {
#ifdef _WIN32
  return _fseeki64(stream, 0, SEEK_END) == 0;
#else
  return fseeko(stream, 0, SEEK_END) == 0;
#endif
}

}  // namespace

std::uint64_t BinaryInFile::BytesLeft() {
  const std::int64_t here = TellOffset(stream_);
  if (here < 0 || !SeekEnd(stream_)) return 0;
  const std::int64_t end = TellOffset(stream_);
  if (!Seek(static_cast<std::uint64_t>(here)) || end < here) return 0;
  return static_cast<std::uint64_t>(end - here);
}

namespace {

#ifdef _WIN32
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
#else
bool StampOfInfo(const struct stat& info, FileStamp& stamp) {
  if (!S_ISREG(info.st_mode) || info.st_size < 0) return false;
#ifdef __APPLE__
  const struct timespec& written = info.st_mtimespec;
#else
  const struct timespec& written = info.st_mtim;
#endif
  stamp = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
           static_cast<std::uint64_t>(info.st_size),
           static_cast<std::int64_t>(written.tv_sec) * 1000000000 + written.tv_nsec};
  return true;
}
#endif

}  // namespace

bool BinaryInFile::Stamp(FileStamp& stamp) {
#ifdef _WIN32
  return StampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))), stamp);
#else
  struct stat info;
  return fstat(fileno(stream_), &info) == 0 && StampOfInfo(info, stamp);
#endif
}

bool StampFile(const std::string& path, FileStamp& stamp) {
#ifdef _WIN32
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool stamped = StampOfHandle(file, stamp);
  CloseHandle(file);
  return stamped;
#else
  struct stat info;
  return stat(path.c_str(), &info) == 0 && StampOfInfo(info, stamp);
#endif
}

bool BinaryInFile::ReadTextLine(char* buffer, int size) {
  std::size_t allowed = size > 1 ? static_cast<std::size_t>(size - 1) : 0;
  const bool faulted = ReadFaulted(stream_, allowed);
  std::size_t length = 0;
  while (length < allowed) {
    int c = std::getc(stream_);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(stream_);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, stream_);
      }
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // As after a failure of the stream itself, no line follows a failed one.
  if (faulted || failed_ || std::ferror(stream_) != 0) {
    failed_ = true;
    length = 0;
  }
  buffer[length] = '\0';
  return length > 0;
}

bool IdentifyFolder(const std::string& path, FolderId& id) {
#ifdef _WIN32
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
#else
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
#endif
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  if (Faulted(FileOp::Rename)) return false;
#ifdef _WIN32
  return MoveFileExA(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(source.c_str(), target.c_str()) == 0;
#endif
}

FileReplacer::~FileReplacer() {
  Finish();
}

void FileReplacer::Finish() {
  if (release_.joinable()) release_.join();
}

bool FileReplacer::Replace(const std::string& source, const std::string& target) {
  Finish();
#ifdef __linux__
  const int held = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const bool replaced = ReplaceFile(source, target);
  if (held < 0) return replaced;
  try {
    release_ = std::thread([held] { close(held); });
  } catch (const std::system_error&) {
    close(held);
  }
  return replaced;
#else
  return ReplaceFile(source, target);
#endif
}

bool RemoveFile(const std::string& path) {
  if (Faulted(FileOp::Remove)) return false;
  return std::remove(path.c_str()) == 0;
}

}  // namespace hangarscan
