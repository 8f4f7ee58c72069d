// The file layer's system calls, for platform/file_io.cpp alone: platform/posix and
// platform/win32 each define them, beside the members of file_io.h that are the system's alone
// (stamps, folder ids, write-back). What the test hooks count or fail stays in file_io.cpp, so
// that the test build of the file layer shares these calls with the product's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/platform.h"

namespace hangarscan::native_file_io {

// A hold on a file: a descriptor (POSIX) or a handle (Windows); kNoHold when there is none.
inline constexpr std::intptr_t kNoHold = -1;

// Creates or truncates the file for WriteMode::Exclusive, and holds it in `hold` until
// ReleaseHold; the stream returned has a hold of its own, so that closing it keeps the file held.
// Null, and no hold, when another holder has the file or the open fails.
std::FILE* OpenHeld(const std::string& path, std::intptr_t& hold);
void ReleaseHold(std::intptr_t hold);

// Opens the file to read as bytes; null when it cannot be opened.
std::FILE* OpenToRead(const std::string& path);
// One system read at `offset` into `buffer`, without moving the stream: how many bytes arrived,
// none at the end of the file or after an error, which sets `failed`.
std::size_t ReadOnceAt(std::FILE* stream, std::uint64_t offset, std::uint8_t* buffer,
                       std::size_t count, bool& failed);
// fseek and ftell with 64-bit offsets on every build: SeekStream is false when the seek failed,
// TellStream -1 when the position cannot be told.
bool SeekStream(std::FILE* stream, std::int64_t offset, int origin);
std::int64_t TellStream(std::FILE* stream);

// Renames source to target, replacing it (MoveFileEx with replace and write-through on Windows).
bool RenameOver(const std::string& source, const std::string& target);
// Where the system frees a replaced file while it waits on the rename (Linux), a hold that keeps
// the target open across its replacement, released with ReleaseHold; kNoHold elsewhere.
std::intptr_t HoldReplaced(const std::string& target);

#ifndef _WIN32
// The key of a regular file from its stat; false for anything else.
bool KeyOfStat(const struct stat& info, FileKey& key);
#endif

}  // namespace hangarscan::native_file_io
