// The file layer's calls on POSIX: descriptors, flock and stat.
#include "platform/native_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace hangarscan {
namespace {

// The lock is taken before the truncation, on what was opened. By then the path may name another
// file, when the one opened was renamed into place by its holder; that file is not ours to touch.
bool LockedAndStillNamed(int fd, const std::string& path) {
  struct stat held;
  struct stat named;
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
         stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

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

}  // namespace

namespace native_file_io {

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

std::FILE* OpenToRead(const std::string& path) {
  // A named pipe without a writer would hold the open forever; opened without waiting, it reads
  // as an empty file.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  std::FILE* stream = nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

std::size_t ReadOnceAt(std::FILE* stream, std::uint64_t offset, std::uint8_t* buffer,
                       std::size_t count, bool& failed) {
  ssize_t read = 0;
  do {
    read = pread(fileno(stream), buffer, count, static_cast<off_t>(offset));
  } while (read < 0 && errno == EINTR);
  failed = read < 0;
  return read > 0 ? static_cast<std::size_t>(read) : 0;
}

bool SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t TellStream(std::FILE* stream) {
  return ftello(stream);
}

bool RenameOver(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool KeyOfStat(const struct stat& info, FileKey& key) {
  if (!S_ISREG(info.st_mode) || info.st_size < 0) return false;
#ifdef __APPLE__
  const struct timespec& written = info.st_mtimespec;
  const struct timespec& changed = info.st_ctimespec;
#else
  const struct timespec& written = info.st_mtim;
  const struct timespec& changed = info.st_ctim;
#endif
  const auto nanoseconds = [](const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  key = {static_cast<std::uint64_t>(info.st_size), nanoseconds(written),
         static_cast<std::uint64_t>(info.st_ino), nanoseconds(changed)};
  return true;
}

std::intptr_t HoldReplaced([[maybe_unused]] const std::string& target) {
#ifdef __linux__
  return open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
#else
  return kNoHold;
#endif
}

}  // namespace native_file_io

void TextOutFile::StartWriteBack() {
#ifdef __linux__
  if (stream_ != nullptr) sync_file_range(fileno(stream_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool BinaryInFile::Stamp(FileStamp& stamp) {
  struct stat info;
  return fstat(fileno(stream_), &info) == 0 && StampOfInfo(info, stamp);
}

bool StampFile(const std::string& path, FileStamp& stamp) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && StampOfInfo(info, stamp);
}

bool KeyFile(const std::string& path, FileKey& key) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && native_file_io::KeyOfStat(info, key);
}

bool IdentifyFolder(const std::string& path, FolderId& id) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

}  // namespace hangarscan
