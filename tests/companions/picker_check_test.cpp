// The check each program runs before it makes its picker: the profile
// file's counts against the picker's rows, on small files written here,
// worded with the program's own name for a category.

#include "companions/picker_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

const PickerCategories kFormats{.elementNames = {"avi", "mp4"}, .one = "format", .many = "formats"};
const PickerCategories kCategories{.elementNames = {"avi", "mp4"}, .one = "category", .many = "categories"};

const char* const kTwoAndOne =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<xml>\n"
    "  <datalist>\n"
    "    <avi>\n"
    "      <profile name=\"A\" datalist=\"a\"/>\n"
    "      <note/>\n"
    "      <profile name=\"B\" datalist=\"b\"/>\n"
    "    </avi>\n"
    "    <mp4>\n"
    "      <profile name=\"C\" datalist=\"c\"/>\n"
    "    </mp4>\n"
    "  </datalist>\n"
    "</xml>\n";

PickerConfig ConfigWith(std::vector<int> counts) {
  PickerConfig config;
  config.profileCounts = std::move(counts);
  return config;
}

TEST(CountProfilesInFile, CountsOnlyProfileRowsInTheGivenOrderAndZeroForAMissingOne) {
  TempFolder folder;
  const std::string file = folder.Write("format.xml", kTwoAndOne);
  EXPECT_EQ(CountProfilesInFile(file, {"avi", "mp4"}), (std::vector<int>{2, 1}));
  EXPECT_EQ(CountProfilesInFile(file, {"mp4", "wmv", "avi"}), (std::vector<int>{1, 0, 2}));
}

TEST(CheckPickerWithFile, EveryDisagreementNamesTheFileAndWhatDisagreesInTheProgramsWords) {
  TempFolder folder;
  const std::string good = folder.Write("format.xml", kTwoAndOne);
  const std::string noList = folder.Write("nolist.xml", "<?xml version=\"1.0\"?>\n<xml><other/></xml>\n");
  const std::string missing = folder.File("missing.xml");
  const struct Case {
    const char* name;
    std::string file;
    std::vector<int> counts;
    const PickerCategories& words;
    std::string expected;
  } cases[] = {
      {"no file", missing, {2, 1}, kFormats, missing + ": the profile file cannot be read"},
      {"no datalist", noList, {2, 1}, kFormats, noList + ": the profile file cannot be read"},
      {"a row too many", good, {3, 1}, kFormats, good + ": format \"avi\" lists 2 profiles, the picker holds 3 rows"},
      {"a row too few", good, {2, 0}, kCategories,
       good + ": category \"mp4\" lists 1 profiles, the picker holds 0 rows"},
      {"a category too many", good, {2, 1, 4}, kCategories, good + ": 2 categories, the picker has 3"},
      {"a format too few", good, {2}, kFormats, good + ": 2 formats, the picker has 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPickerWithFile(ConfigWith(c.counts), c.file, c.words), c.expected) << c.name;
  }
}

TEST(CheckPickerWithFile, CountsThatAgreeGoOnToThePictures) {
  TempFolder folder;
  const std::string good = folder.Write("format.xml", kTwoAndOne);
  // The counts agree; the pictures are still to be checked, and a picker
  // given none is refused by that check with its own words.
  const PickerConfig config = ConfigWith({2, 1});
  const std::string message = CheckPickerWithFile(config, good, kFormats);
  EXPECT_EQ(message, CheckPickerPictures(config));
  EXPECT_NE(message, "");
}

}  // namespace
