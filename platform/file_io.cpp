#include "platform/file_io.h"

#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "platform/native_file_io.h"

#ifdef HANGARSCAN_TEST_HOOKS
#include "platform/file_hooks.h"
#endif

namespace hangarscan {
namespace {

using native_file_io::kNoHold;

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

}  // namespace

TextOutFile::~TextOutFile() {
  if (stream_ != nullptr) {
    WritePending();
    std::fclose(stream_);
  }
  if (hold_ != kNoHold) native_file_io::ReleaseHold(hold_);
}

bool TextOutFile::Open(const std::string& path, WriteMode mode) {
  if (stream_ != nullptr || hold_ != kNoHold || Faulted(FileOp::Open)) return false;
  stream_ = mode == WriteMode::Exclusive ? native_file_io::OpenHeld(path, hold_)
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

bool TextOutFile::WriteBytes(std::string_view bytes) {
  Written(stream_, bytes);
  if (Faulted(FileOp::Write)) return false;
  return Pend(bytes);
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
  stream_ = native_file_io::OpenToRead(path);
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

std::size_t BinaryInFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  std::size_t allowed = count;
  const bool faulted = ReadFaulted(stream_, allowed);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  bool failed = false;
  while (done < allowed) {
    const std::size_t read =
        native_file_io::ReadOnceAt(stream_, offset + done, bytes + done, allowed - done, failed);
    if (read == 0) break;
    done += read;
  }
  if (faulted || failed) failed_ = true;
  return done;
}

bool BinaryInFile::Seek(std::uint64_t offset) {
  std::size_t none = 0;
  if (ReadFaulted(stream_, none)) return false;
  return native_file_io::SeekStream(stream_, static_cast<std::int64_t>(offset), SEEK_SET);
}

std::uint64_t BinaryInFile::BytesLeft() {
  const std::int64_t here = native_file_io::TellStream(stream_);
  if (here < 0 || !native_file_io::SeekStream(stream_, 0, SEEK_END)) return 0;
  const std::int64_t end = native_file_io::TellStream(stream_);
  if (!Seek(static_cast<std::uint64_t>(here)) || end < here) return 0;
  return static_cast<std::uint64_t>(end - here);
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

bool ReplaceFile(const std::string& source, const std::string& target) {
  if (Faulted(FileOp::Rename)) return false;
  return native_file_io::RenameOver(source, target);
}

FileReplacer::~FileReplacer() {
  Finish();
}

void FileReplacer::Finish() {
  if (release_.joinable()) release_.join();
}

bool FileReplacer::Replace(const std::string& source, const std::string& target) {
  Finish();
  const std::intptr_t held = native_file_io::HoldReplaced(target);
  const bool replaced = ReplaceFile(source, target);
  if (held == kNoHold) return replaced;
  try {
    release_ = std::thread([held] { native_file_io::ReleaseHold(held); });
  } catch (const std::system_error&) {
    native_file_io::ReleaseHold(held);
  }
  return replaced;
}

bool RemoveFile(const std::string& path) {
  if (Faulted(FileOp::Remove)) return false;
  return std::remove(path.c_str()) == 0;
}

}  // namespace hangarscan
