// The core's file layer over C stdio. Files are opened in binary mode and the Windows text-mode
// conventions are applied here, so both builds read and write the same bytes:
// - every line feed written becomes CR LF (a CR already in the text is written as it is);
// - a text line read folds CR LF into LF.
// Seeks take 64-bit offsets on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/platform.h"

// windows.h makes ReplaceFile a name for ReplaceFileA; here it is the project's own function.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace hangarscan {

// The operations on written files; the test build of this layer can make any of them fail
// (platform/file_hooks.h).
enum class FileOp { Open, Write, Flush, Close, Rename, Remove };

enum class WriteMode {
  Truncate,  // create, or truncate an existing file
  Append,    // create, or append to an existing file
  Update,    // open an existing file for writing without truncating it
  // Create, or truncate an existing file that no other exclusive writer holds. The file stays held
  // until the TextOutFile is destroyed (Close ends only the stream), so that its holder alone can
  // rename or remove it; another exclusive open of it fails meanwhile and changes nothing. A file
  // whose holder has ended, even by a crash, is no obstacle.
  Exclusive,
};

// A file written as text with CR LF line ends (or as bytes, WriteBytes). Owns its stream and, for
// WriteMode::Exclusive, its hold on the file; releases both on destruction.
class TextOutFile {
 public:
  TextOutFile() = default;
  TextOutFile(const TextOutFile&) = delete;
  TextOutFile& operator=(const TextOutFile&) = delete;
  ~TextOutFile();

  bool Open(const std::string& path, WriteMode mode);
  bool IsOpen() const { return stream_ != nullptr; }
  // Writes the text with each LF as CR LF. False when any byte could not be written.
  bool Write(std::string_view text);
  // Writes the bytes as they are, no LF made CR LF: for a file that is not text.
  bool WriteBytes(std::string_view bytes);
  bool Flush();
  // Has the system start writing what was flushed so far to the disk, without waiting for it. A
  // rename that replaces another file with this one starts those writes itself on some systems
  // (Linux's ext4), on the caller's thread; started beforehand, beside other work, they are not
  // in its way. Does nothing where the system has no such call.
  void StartWriteBack();
  // Closes the stream; false when the close (and so the final flush) failed.
  bool Close();

 private:
  // Copies the bytes behind those pending, handing full blocks to the stream.
  bool Pend(std::string_view bytes);
  bool WritePending();

  static constexpr std::size_t kWriteBufferBytes = 64 * 1024;
  std::FILE* stream_ = nullptr;
  // Text as it goes out, its LFs made CR LF: the stream takes it in large blocks, not a call for
  // every line. Without it, the stream buffers as it does by default.
  std::unique_ptr<char[]> buffer_;
  std::size_t pending_ = 0;
  // Exclusive: a locked descriptor (POSIX) or a handle shared for deletion only (Windows).
  std::intptr_t hold_ = -1;
};

// An open regular file as it stood: which file it is, its size and the time of its last write.
// Two equal stamps of one path mean its bytes can be taken to be the same.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t written = 0;  // in the system's finest unit
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` as it stands, without opening it for reading: false as for
// BinaryInFile::Stamp.
bool StampFile(const std::string& path, FileStamp& stamp);

// The key of the file at `path`, as a folder's listing tells it (platform/platform.h), asked of the
// system without opening the file for reading: false as for a listed key.
bool KeyFile(const std::string& path, FileKey& key);

// A file read as bytes, with absolute 64-bit seeks. Owns its stream; closes it on destruction.
// The test build of this layer can make its opens, reads, seeks and text lines fail
// (platform/file_hooks.h).
class BinaryInFile {
 public:
  BinaryInFile() = default;
  BinaryInFile(const BinaryInFile&) = delete;
  BinaryInFile& operator=(const BinaryInFile&) = delete;
  ~BinaryInFile();

  bool Open(const std::string& path);
  bool IsOpen() const { return stream_ != nullptr; }
  void Close();
  // Reads up to count bytes at the current position; returns how many arrived: fewer than
  // asked at the end of the file, or when the read failed.
  std::size_t Read(void* buffer, std::size_t count);
  // A read or text line of this file failed since it was opened: fewer bytes than asked arrived
  // before its end.
  bool Failed() const { return failed_; }
  bool Seek(std::uint64_t offset);
  // Reads up to count bytes at `offset`, without a seek; returns how many arrived, as Read does.
  // The position Read goes on from is then unknown: Seek first.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
  // Bytes from the current position to the end of the file; 0 when that cannot be told.
  std::uint64_t BytesLeft();
  // What the open file is and how it stood when asked: false for anything but a regular file, or
  // when that cannot be told.
  bool Stamp(FileStamp& stamp);
  // Reads one line as text mode reads it: at most size - 1 characters, up to and including the
  // line feed, CR LF folded into LF, zero-terminated. False at the end of the file, and, as
  // fgets does, when the read failed: a line cut short by a failure is not a line.
  bool ReadTextLine(char* buffer, int size);

 private:
  std::FILE* stream_ = nullptr;
  bool failed_ = false;
};

// What a folder is, whatever path leads to it (links and junctions followed): its volume and its
// number on that volume.
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FolderId&) const = default;
};
// False when the folder cannot be examined (missing, no access).
bool IdentifyFolder(const std::string& path, FolderId& id);

// Replaces target by source in one step (MoveFileEx with replace and write-through on Windows,
// rename elsewhere).
bool ReplaceFile(const std::string& source, const std::string& target);
bool RemoveFile(const std::string& path);

// Replaces files as ReplaceFile does, and frees the replaced file beside the caller's next work.
// On Linux, freeing a file's storage waits for the disk where the volume discards freed blocks at
// once (a common mount option for SSDs and virtual disks), and a rename over a file frees it
// then, unless the file is still open. So the replaced file is held open across the rename and
// closed on a thread of its own; the next replacement, or the destruction, waits for that
// thread. Elsewhere nothing is held.
class FileReplacer {
 public:
  FileReplacer() = default;
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();

  bool Replace(const std::string& source, const std::string& target);

 private:
  void Finish();

  std::thread release_;
};

}  // namespace hangarscan
