// What finding the scenery folders asks of the file system beyond listings: what a path names,
// the full form of a folder's path for comparing folders, a configured path in the form the
// program opens paths in, and a small file read whole.
#pragma once

#include <cstddef>
#include <string>

namespace hangarscan {

enum class PathKind { Missing, File, Folder };

// Links are followed; a path the system cannot examine (no access) counts as missing.
PathKind KindOfPath(const std::string& path);

// The path as the system resolves it: full, links followed (realpath on POSIX; on Windows
// GetFullPathNameA, then GetFinalPathNameByHandleA where the folder can be opened). The path as
// it is when the system cannot resolve it, a missing one for instance.
std::string ResolvedPath(const std::string& path);

// a-z as A-Z where the system compares names without regard to case (Windows); elsewhere the
// path as it is.
std::string FoldPathCase(std::string path);

// A path read as UTF-8 from a configuration file, in the form the program opens paths in. On
// Windows, whose file calls here take the ANSI code page, a path that is valid UTF-8 and not
// ASCII is converted to that code page; one the code page cannot spell stays as it is (and is
// then not found). Elsewhere the path as it is.
std::string SystemPathFromUtf8(std::string path);

// Reads the whole file, at most limit + 1 bytes, so that a reader refusing files over limit
// sees that it is over. False when the file cannot be opened or a read of it fails.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes);

}  // namespace hangarscan
