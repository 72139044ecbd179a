/*
 * Checks that CreateDirectoryPath makes every missing folder along a path, ends the path string
 * with a slash, leaves an existing folder untouched and reports failure through an optional error
 * string. Each test works in its own temporary folder.
 */
#include "companions/directory_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(CreateDirectoryPath, CreatesEachMissingLevelAndClosesThePath) {
  TempFolder root;
  // Two levels below a fresh temporary folder, neither of which exists yet.
  std::string path = (root.Path() / "Velk Video Converter" / "batch").string();
  std::string error;
  EXPECT_TRUE(CreateDirectoryPath(path, &error)) << error;
  // The path is passed by reference and comes back with a closing "/".
  EXPECT_EQ(path, (root.Path() / "Velk Video Converter" / "batch").string() + "/");
  EXPECT_TRUE(fs::is_directory(root.Path() / "Velk Video Converter" / "batch"));
}

TEST(CreateDirectoryPath, AnExistingFolderIsLeftAlone) {
  TempFolder root;
  fs::create_directories(root.Path() / "a");
  // Comparing the write time before and after shows that nothing was created or replaced inside
  // the folder.
  const auto before = fs::last_write_time(root.Path() / "a");
  std::string path = (root.Path() / "a").string() + "/";
  EXPECT_TRUE(CreateDirectoryPath(path));
  EXPECT_EQ(path, (root.Path() / "a").string() + "/") << "no second slash";
  EXPECT_EQ(fs::last_write_time(root.Path() / "a"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() / "a"), fs::directory_iterator()), 0);
}

TEST(CreateDirectoryPath, ALevelThatIsAFileFailsWithAMessageNamingIt) {
  TempFolder root;
  // A plain file stands where a folder level must go.
  std::ofstream(root.Path() / "taken") << "x";
  std::string path = (root.Path() / "taken" / "out").string();
  std::string error;
  EXPECT_FALSE(CreateDirectoryPath(path, &error));
  EXPECT_NE(error.find((root.Path() / "taken").string()), std::string::npos) << error;
  std::string empty;
  // An empty path fails as well and still fills in the error.
  EXPECT_FALSE(CreateDirectoryPath(empty, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
