#include "platform/sorted_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bglwriter/bgl_writer.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;
using Listing = std::vector<std::pair<std::string, bool>>;

Listing ListOf(const std::string& folder) {
  Listing listed;
  const bool listable =
      ListSortedDirectory(folder, [&](std::string_view name, bool isDirectory, const ListedKey&) {
        listed.emplace_back(name, isDirectory);
      });
  EXPECT_TRUE(listable) << folder;
  return listed;
}

TEST(SortedListingTest, NamesComeFoldedToCapitalsThenByTheirBytesWithoutDotEntries) {
  fixture::TempDir dir;
  for (const char* file : {"b.bgl", "B2.bgl", "a.bgl", "_x.bgl", "Zz", "zA", "[q", "~t"})
    fixture::WriteFile(dir.Join(file), {1});
  fs::create_directory(dir.Join("Sub"));
  fs::create_directory(dir.Join("aDir"));
  const Listing expected = {{"a.bgl", false},  {"aDir", true}, {"b.bgl", false}, {"B2.bgl", false},
                            {"Sub", true},     {"zA", false},  {"Zz", false},    {"[q", false},
                            {"_x.bgl", false}, {"~t", false}};
  EXPECT_EQ(ListOf(dir.Path()), expected);
}

#ifndef _WIN32
TEST(SortedListingTest, NamesThatDifferOnlyInCaseComeInTheOrderOfTheirBytes) {
  fixture::TempDir dir;
  for (const char* file : {"x.bgl", "X.bgl", "X.BGL"})
    fixture::WriteFile(dir.Join(file), {1});
  const Listing expected = {{"X.BGL", false}, {"X.bgl", false}, {"x.bgl", false}};
  EXPECT_EQ(ListOf(dir.Path()), expected);
}

TEST(SortedListingTest, ALinkCountsAsWhatItPointsToAndADanglingOneAsAFile) {
  fixture::TempDir dir;
  fs::create_directory(dir.Join("Real"));
  fixture::WriteFile(dir.Join("file.bgl"), {1});
  fs::create_directory_symlink(dir.Join("Real"), dir.Join("ToFolder"));
  fs::create_symlink(dir.Join("file.bgl"), dir.Join("ToFile"));
  fs::create_symlink(dir.Join("gone"), dir.Join("Dangling"));
  const Listing expected = {{"Dangling", false},
                            {"file.bgl", false},
                            {"Real", true},
                            {"ToFile", false},
                            {"ToFolder", true}};
  EXPECT_EQ(ListOf(dir.Path()), expected);
}
#endif

// The key of each entry of the folder by name; a folder's is not told.
std::vector<std::pair<std::string, std::optional<FileKey>>> KeysOf(const std::string& folder) {
  std::vector<std::pair<std::string, std::optional<FileKey>>> keys;
  ListSortedDirectory(folder, [&](std::string_view name, bool, const ListedKey& key) {
    FileKey known;
    keys.emplace_back(name, key.Get(known) ? std::optional<FileKey>(known) : std::nullopt);
  });
  return keys;
}

TEST(SortedListingTest, AFileReplacedBehindItsOldLastWriteTimeHasAnotherKey) {
  fixture::TempDir dir;
  fs::create_directory(dir.Join("Sub"));
  fixture::WriteFile(dir.Join("a.bgl"), {1, 2, 3});
  const auto before = KeysOf(dir.Path());
  ASSERT_EQ(before.size(), 2u);
  ASSERT_TRUE(before[0].second.has_value());
  EXPECT_EQ(before[0].second->size, 3u);
  EXPECT_FALSE(before[1].second.has_value()) << "a folder";
  EXPECT_EQ(KeysOf(dir.Path()), before) << "nothing changed";

  // The system's clock of change times may step only every few milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const fs::file_time_type written = fs::last_write_time(dir.Join("a.bgl"));
  fixture::WriteFile(dir.Join("a.bgl"), {4, 5, 6});
  fs::last_write_time(dir.Join("a.bgl"), written);
  const auto after = KeysOf(dir.Path());
  ASSERT_TRUE(after[0].second.has_value());
  EXPECT_EQ(after[0].second->size, before[0].second->size);
  // Wine sets last-write times to the second: its change time tells the files apart alike.
  EXPECT_NE(after[0].second->changed, before[0].second->changed);
}

TEST(SortedListingTest, AMissingFolderOrAFileCannotBeListed) {
  fixture::TempDir dir;
  fixture::WriteFile(dir.Join("file.bgl"), {1});
  for (const std::string& folder : {dir.Join("missing"), dir.Join("file.bgl")}) {
    int visits = 0;
    EXPECT_FALSE(ListSortedDirectory(folder, [&](std::string_view, bool, const ListedKey&) {
      ++visits;
    })) << folder;
    EXPECT_EQ(visits, 0);
  }
}

}  // namespace
}  // namespace hangarscan
