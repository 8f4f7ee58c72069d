#include "platform/path_query.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/file_io.h"
#include "platform/sorted_listing.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace hangarscan {

#ifdef _WIN32

namespace {

// "\\?\C:\x" is "C:\x"; "\\?\UNC\server\x" is "\\server\x".
std::string WithoutVerbatimPrefix(std::string path) {
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + path.substr(7);
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// The final path of what the handle names, links and junctions followed; empty when unknown.
std::string FinalPath(const std::string& path) {
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::array<char, MAX_PATH + 16> final{};
  const DWORD length = GetFinalPathNameByHandleA(handle, final.data(), final.size(),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return {};
  return WithoutVerbatimPrefix(std::string(final.data(), length));
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

std::string ResolvedPath(const std::string& path) {
  std::array<char, MAX_PATH> full{};
  const DWORD length = GetFullPathNameA(path.c_str(), full.size(), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return path;
  const std::string resolved(full.data(), length);
  const std::string final = FinalPath(resolved);
  return final.empty() ? resolved : final;
}

std::string FoldPathCase(std::string path) {
  return FoldUpper(std::move(path));
}

std::string SystemPathFromUtf8(std::string path) {
  bool ascii = true;
  for (const char c : path)
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return path;
  const int size = static_cast<int>(path.size());
  const int wide =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (wide <= 0) return path;  // not UTF-8: bytes of the code page already
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, text.data(), wide);
  BOOL lossy = FALSE;
  const int narrow = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr,
                                         0, nullptr, &lossy);
  if (narrow <= 0 || lossy) return path;
  std::string converted(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, converted.data(), narrow,
                      nullptr, nullptr);
  return converted;
}

#else

PathKind KindOfPath(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
}

std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string FoldPathCase(std::string path) {
  return path;
}

std::string SystemPathFromUtf8(std::string path) {
  return path;
}

#endif

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  BinaryInFile file;
  if (!file.Open(path)) return false;
  std::array<char, 64 * 1024> chunk;
  while (bytes.size() <= limit) {
    const std::size_t got = file.Read(chunk.data(), chunk.size());
    bytes.append(chunk.data(), got);
    if (got < chunk.size()) break;
  }
  // A read that failed ends the loop as the end of the file would: what arrived is not the file.
  if (file.Failed()) {
    bytes.clear();
    return false;
  }
  if (bytes.size() > limit + 1) bytes.resize(limit + 1);
  return true;
}

}  // namespace hangarscan
