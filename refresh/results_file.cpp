#include "refresh/results_file.h"

#include <utility>
#include <vector>

#include "platform/platform.h"

namespace hangarscan {
namespace {

// Far above what the largest installation saves; a larger file is not read whole into memory.
constexpr std::uint64_t kMostBytes = 1ull << 30;

SavedRefusal ReadBlock(BinaryInFile& file, std::vector<std::uint8_t>& bytes) {
  const std::uint64_t size = file.BytesLeft();
  if (size > kMostBytes) return SavedRefusal::Damaged;
  bytes.resize(static_cast<std::size_t>(size));
  const std::size_t read = file.Read(bytes.data(), bytes.size());
  if (file.Failed()) return SavedRefusal::Unreadable;
  return read == bytes.size() ? SavedRefusal::Loaded : SavedRefusal::Cut;
}

}  // namespace

std::string ResultsPathOf(const std::string& databasePath) {
  constexpr std::string_view kDb = ".db";
  std::string path = databasePath;
  if (path.ends_with(kDb)) path.resize(path.size() - kDb.size());
  return path + ".results";
}

bool ReadResultsFile(const std::string& path, std::string_view programVersion, SavedResults& saved,
                     Reporter& report) {
  BinaryInFile file;
  SavedRefusal refusal = SavedRefusal::Unreadable;
  if (path.size() <= kMaxPathLength && file.Open(path)) {
    std::vector<std::uint8_t> bytes;
    refusal = ReadBlock(file, bytes);
    file.Close();
    if (refusal == SavedRefusal::Loaded) refusal = saved.Load(std::move(bytes), programVersion);
  } else {
    FileKey key;
    if (!KeyFile(path, key)) return false;
  }
  if (refusal == SavedRefusal::Loaded) return true;
  const std::string_view why = RefusalText(refusal);
  report.Log("%s%.*s\n",
             "Saved results not used, every BGL file read: ", static_cast<int>(why.size()),
             why.data());
  return false;
}

bool WriteResultsFile(const std::string& path, std::span<const std::uint8_t> block,
                      FileReplacer& replacer, Reporter& report) {
  const std::string temporary = path + ".tmp";
  TextOutFile file;
  bool written = false;
  if (temporary.size() <= kMaxPathLength && file.Open(temporary, WriteMode::Exclusive)) {
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    written = file.WriteBytes(bytes) && file.Flush();
    written = file.Close() && written && replacer.Replace(temporary, path);
    if (!written) RemoveFile(temporary);
  }
  if (!written) report.Log("%s%s\n", "Unable to save results: ", path.c_str());
  return written;
}

}  // namespace hangarscan
