/*
 * Tests the loader that fills the global profile lists and option lists from two XML files:
 * format.xml lists each device category's profiles, each with a name, an option set name and a
 * container, and profile.xml holds the option sets, each option a semicolon-separated list with a
 * default index. Each test writes both files into the fixture's folder, sets the globals
 * CurrentCategory and CurrentProfileIndex, and calls LoadDeviceProfiles. It then reads
 * ProfileNameList, ProfileDatalistList, ProfileFormatList, ProfileOptionLists, the job and the
 * stored CurrentProfile value. Later tests reach LoadOptionList, the text length limits, the
 * leading-number readers and the record's accessors directly.
 */
#include "engine/device_profiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "converter/product_constants.h"
#include "engine/profile_applier.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "platform/win/settings/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

// Written at the head of both files; the XML reader looks for its root after the last "?>", so
// this line never becomes part of the tree.
const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Builds one option element and a line break: Option("vsize", "320x240;640x480", 1) gives <vsize
// default="1">320x240;640x480</vsize>, whose values the loader splits at each semicolon and whose
// default becomes the selected index.
std::string Option(const std::string& element, const std::string& text, int defaultIndex) {
  return "<" + element + " default=\"" + std::to_string(defaultIndex) + "\">" + text + "</" + element + ">\n";
}

// Hand-written profile files in a temporary folder that the loader reads,
// and a settings store of its own there.
class DeviceProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is saved before being overwritten so that TearDown can put back exactly what
    // the process had, including its absence.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr) previousConfig_ = config;
    // The final 1 makes setenv replace any value already there.
    setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
    // Installs the converter's product values so the running program's key is SettingsKeyPath, the
    // key StoredCurrentProfile reads; the fallback test below shows the loader stores only under
    // the installed key.
    InstallProductValues(ConverterProductValues());
    SetProfileFolder(folder_.Path().string());
    // The category, profile index and option lists are globals that outlive a test, so each test
    // starts from category 0, profile 0 and empty lists whatever the previous test left.
    CurrentCategory = 0;
    CurrentProfileIndex = 0;
    ResetOptionLists(ProfileOptionLists);
  }

  void TearDown() override {
    // Clears the profile folder so no later code goes on reading from this test's folder.
    SetProfileFolder("");
    // previousConfig_ is empty when the variable was unset at SetUp; it is then removed rather
    // than set to an empty string.
    if (previousConfig_) {
      setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Both files share the xml/datalist wrapper, so a set named S is found under the lookup path
  // "xml/datalist/S/" that LoadOptionList takes.
  void WriteFormat(const std::string& body) {
    folder_.Write("format.xml", std::string(kDeclaration) + "<xml>\n<datalist>\n" + body + "</datalist>\n</xml>\n");
  }
  void WriteProfile(const std::string& body) {
    folder_.Write("profile.xml", std::string(kDeclaration) + "<xml>\n<datalist>\n" + body + "</datalist>\n</xml>\n");
  }

  // Three iPod profiles (the third under another tag name: every sibling
  // counts) and the option sets of the first two.
  void WriteThreeIpodProfiles() {
    // With CurrentCategory 0 the loader reads the ipod list; the third profile names a set,
    // missing_set, that profile.xml never defines.
    WriteFormat(
        "<ipod>\n"
        "<profile name=\"MPEG-4 320x240\" datalist=\"ipod_mp4\" format=\"mp4\"/>\n"
        "<profile name=\"H.264 640x480\" datalist=\"ipod_h264\" format=\"psp\"/>\n"
        "<extra name=\"Third\" datalist=\"missing_set\" format=\"mov\"/>\n"
        "</ipod>\n"
        "<iphone>\n<profile name=\"iPhone\" datalist=\"iphone_set\" format=\"mp4\"/>\n</iphone>\n");
    // In ipod_mp4, vsize, acodec, achannel and avolume default to index 1, so a check for 1 shows
    // the file's default was read rather than a 0 left over; ipod_h264 defines only vcodec and
    // acodec.
    WriteProfile("<ipod_mp4>\n" + Option("vcodec", "MPEG-4;H.264", 0) + Option("vsize", "320x240;640x480", 1) +
                 Option("acodec", "AAC;MP3", 1) + Option("achannel", "Mono;Stereo", 1) +
                 Option("abitrate", "96;128", 0) + Option("asample", "44100", 0) +
                 Option("avolume", "50;100", 1) + "</ipod_mp4>\n" + "<ipod_h264>\n" +
                 Option("vcodec", "H.264", 0) + Option("acodec", "AAC", 0) + "</ipod_h264>\n");
  }

  // Returns nullopt when no CurrentProfile value exists under the converter's key, which lets a
  // test tell "never stored" from any stored string.
  std::optional<std::string> StoredCurrentProfile() {
    std::string value;
    if (!win::ReadRegistryString(SettingsKeyPath, "CurrentProfile", value)) return std::nullopt;
    return value;
  }

  TempFolder folder_;
  // The job the loader writes category and container into; tests preset these fields to see which
  // ones are overwritten.
  CONVERT_PARAM job_;

 private:
  std::optional<std::string> previousConfig_;
};

TEST_F(DeviceProfilesTest, LoadsTheCategoryProfilesAndTheChosenProfilesOptionLists) {
  WriteThreeIpodProfiles();
  CurrentCategory = 0;
  // Both values must be replaced: the category comes from CurrentCategory, the container from the
  // chosen profile's format attribute.
  job_.category = 7;
  job_.container = "old";

  // The third argument is the profile index within the category; 0 picks "MPEG-4 320x240" and so
  // the set ipod_mp4.
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);

  // All three children of ipod count as profiles, in document order, whatever their tag.
  EXPECT_EQ(ProfileNameList, (Strings{"MPEG-4 320x240", "H.264 640x480", "Third"}));
  EXPECT_EQ(ProfileDatalistList, (Strings{"ipod_mp4", "ipod_h264", "missing_set"}));
  EXPECT_EQ(ProfileFormatList, (Strings{"mp4", "psp", "mov"}));
  EXPECT_EQ(job_.category, 0);
  EXPECT_EQ(job_.container, "mp4");
  EXPECT_EQ(ProfileOptionLists.profileIndex, 0);
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionVideoSize), (Strings{"320x240", "640x480"}));
  // 1 is the default attribute of vsize in ipod_mp4, not the position of the first value.
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoSize), 1);
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionAudioCodec), (Strings{"AAC", "MP3"}));
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionAudioChannels), 1);
  // Options the set does not hold: empty and unselected.
  EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionFrameRate).empty());
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionFrameRate), -1);
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionLevel), -1);
  // No fallback happened, so the stored choice is left alone.
  EXPECT_FALSE(StoredCurrentProfile().has_value());
}

TEST_F(DeviceProfilesTest, ASecondProfileLoadsItsOwnSetAndDropsTheFirstSetsLists) {
  WriteThreeIpodProfiles();
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  // Changes a selection that the second load must discard, since ipod_h264 has no vsize option.
  ProfileOptionLists.SelectionOf(kOptionVideoSize) = 0;

  CurrentProfileIndex = 1;
  // The index passed and CurrentProfileIndex agree, so no fallback happens and the global stays 1.
  LoadDeviceProfiles(ProfileOptionLists, job_, 1);

  EXPECT_EQ(ProfileOptionLists.profileIndex, 1);
  EXPECT_EQ(job_.container, "psp");
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionVideoCodec), (Strings{"H.264"}));
  // vsize must come back empty and unselected rather than keeping ipod_mp4's values.
  EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionVideoSize).empty());
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoSize), -1);
  EXPECT_EQ(CurrentProfileIndex, 1);
}

TEST_F(DeviceProfilesTest, ReloadingRestoresTheFilesDefaultSelections) {
  WriteThreeIpodProfiles();
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  // Both changes are undone by reloading the same profile: selections come from the file on every
  // load, not from the record's earlier state.
  ProfileOptionLists.SelectionOf(kOptionVideoSize) = 0;
  ProfileOptionLists.SelectionOf(kOptionAudioCodec) = 0;

  LoadDeviceProfiles(ProfileOptionLists, job_, 0);

  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoSize), 1);
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionAudioCodec), 1);
}

TEST_F(DeviceProfilesTest, AnIndexPastTheLastProfileFallsBackToTheFirstAndStoresIt) {
  WriteThreeIpodProfiles();
  // Seeds a stored CurrentProfile value so the final check sees it replaced by "0".
  ASSERT_EQ(win::WriteRegistryString(SettingsKeyPath, "5", "CurrentProfile"), 1);
  CurrentProfileIndex = 5;

  // With three profiles, index 5 is past the end; the loader falls back to index 0, resets
  // CurrentProfileIndex, loads profile 0's container and set, and stores "0".
  LoadDeviceProfiles(ProfileOptionLists, job_, 5);

  EXPECT_EQ(CurrentProfileIndex, 0);
  EXPECT_EQ(ProfileOptionLists.profileIndex, 0);
  EXPECT_EQ(job_.container, "mp4");
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionVideoCodec), (Strings{"MPEG-4", "H.264"}));
  EXPECT_EQ(StoredCurrentProfile(), std::optional<std::string>("0"));
}

// The engine writes under the key the running program installed, never
// under another program's, and under none while no program installed one.
TEST_F(DeviceProfilesTest, TheFallbackIsStoredUnderTheRunningProgramsKeyOnly) {
  // A second settings key, used to see under which key the fallback is written.
  const std::string otherKey = "Software\\Velk DVD Ripper";
  struct Case {
    const char* name;
    std::string installedKey;
    bool underConverterKey, underOtherKey;
  };
  // Each case gives the key installed as the running program's, whether CurrentProfile must then
  // exist under SettingsKeyPath, and whether it must exist under otherKey.
  const std::vector<Case> cases = {{"converter", SettingsKeyPath, true, false},
                                   {"another_program", otherKey, false, true},
                                   {"nothing_installed", "", false, false}};
  WriteThreeIpodProfiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh config folder per case keeps one case's stored values from being read by the next.
    setenv("XDG_CONFIG_HOME", folder_.File(std::string("config-") + c.name).c_str(), 1);
    InstallProductValues({c.installedKey, "/videos/out"});
    ASSERT_EQ(RunningProduct().settingsKeyPath, c.installedKey);
    // Index 5 is past the three ipod profiles, forcing the fallback that stores the index.
    CurrentProfileIndex = 5;

    LoadDeviceProfiles(ProfileOptionLists, job_, 5);

    EXPECT_EQ(CurrentProfileIndex, 0);
    std::string value;
    // ReadRegistryString returns whether the value exists, which is compared with the presence
    // this case expects.
    EXPECT_EQ(win::ReadRegistryString(SettingsKeyPath, "CurrentProfile", value), c.underConverterKey);
    EXPECT_EQ(win::ReadRegistryString(otherKey, "CurrentProfile", value), c.underOtherKey);
    if (c.underOtherKey) {
      EXPECT_EQ(value, "0");
    }
  }
}

TEST_F(DeviceProfilesTest, ANegativeProfileIndexIsAnInvalidArgumentAndKeepsTheJobsContainer) {
  WriteThreeIpodProfiles();
  CurrentCategory = 0;
  job_.category = 4;
  job_.container = "old";

  // A negative index throws InvalidArgumentError only after the category and the profile lists are
  // loaded: the category is updated and the names are there, while the container, the option lists
  // and the stored value are untouched.
  EXPECT_THROW(LoadDeviceProfiles(ProfileOptionLists, job_, -1), win::InvalidArgumentError);

  EXPECT_EQ(job_.category, 0);
  EXPECT_EQ(job_.container, "old");
  EXPECT_EQ(ProfileNameList.size(), 3u);
  EXPECT_EQ(ProfileOptionLists.profileIndex, 0);
  EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionVideoCodec).empty());
  EXPECT_FALSE(StoredCurrentProfile().has_value());
}

// The earlier category's profiles must not survive: applying would
// otherwise use another device's container.
TEST_F(DeviceProfilesTest, ACategoryWithoutProfilesLeavesAnEmptySetThatAppliesNothing) {
  WriteThreeIpodProfiles();
  // Loads ipod first so the lists hold values that the empty categories must clear.
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  ASSERT_FALSE(ProfileFormatList.empty());

  // Categories 2 and 15 are past the two categories in format.xml and -1 is negative; unlike a
  // negative profile index, none of these throws.
  for (int category : {2, 15, -1}) {
    SCOPED_TRACE(category);
    CurrentCategory = category;
    // A fresh job per category, with fields marked "kept" to detect any write.
    CONVERT_PARAM job;
    job.container = "kept";
    job.videoCodec = "kept";
    job.summaryText = "kept";

    LoadDeviceProfiles(ProfileOptionLists, job, 0);
    EXPECT_TRUE(ProfileNameList.empty());
    EXPECT_TRUE(ProfileDatalistList.empty());
    EXPECT_TRUE(ProfileFormatList.empty());
    EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionAudioCodec).empty());
    // The category is still copied into the job even though it has no profiles.
    EXPECT_EQ(job.category, category);
    EXPECT_EQ(job.container, "kept");

    // Applying with kOptionAll over empty lists neither throws nor changes the job's fields.
    EXPECT_NO_THROW(ApplyProfileOptions(job, ProfileOptionLists, kOptionAll));
    EXPECT_EQ(job.videoCodec, "kept");
    EXPECT_EQ(job.summaryText, "kept");
  }
}

// An unreadable file is no reason to lose the profiles read before.
TEST_F(DeviceProfilesTest, MissingFilesLeaveTheDocumentsAsTheyWere) {
  WriteThreeIpodProfiles();
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  // Removes both files after a good load so that the second load can read neither.
  std::filesystem::remove(folder_.File("format.xml"));
  std::filesystem::remove(folder_.File("profile.xml"));

  // With the files gone, the loader keeps the documents and lists it read before: still three
  // names and the same video codecs.
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);

  EXPECT_EQ(ProfileNameList.size(), 3u);
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionVideoCodec), (Strings{"MPEG-4", "H.264"}));
}

TEST_F(DeviceProfilesTest, AProfileWithoutASetNameGetsNoOptionsFromOtherSets) {
  // The profile has no datalist attribute; profile.xml holds a set named "other" that must not be
  // used in its place.
  WriteFormat("<ipod>\n<profile name=\"Nameless\" format=\"mp4\"/>\n</ipod>\n");
  WriteProfile("<other>\n" + Option("vcodec", "H.264", 0) + Option("acodec", "AAC", 0) + "</other>\n");

  // Stderr is captured to check that the loader reports the profile by name.
  testing::internal::CaptureStderr();
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  const std::string messages = testing::internal::GetCapturedStderr();

  // The container still comes from the profile's format attribute.
  EXPECT_EQ(job_.container, "mp4");
  EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionVideoCodec).empty());
  EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionAudioCodec).empty());
  EXPECT_NE(messages.find("Nameless"), std::string::npos) << messages;
}

struct OptionTextCase {
  const char* name;
  std::string element;  // the whole option element as written
  // The values LoadOptionList must produce, in order.
  Strings values;
  // The selection LoadOptionList must report.
  int selection;
};

// Inherits the device profiles fixture for its temporary folder and the reset globals.
class OptionTextTest : public DeviceProfilesTest, public ::testing::WithParamInterface<OptionTextCase> {};

TEST_P(OptionTextTest, CutsTheTextAtEverySemicolonAndReadsTheDefault) {
  const OptionTextCase& c = GetParam();
  WriteProfile("<set>\n" + c.element + "\n</set>\n");
  // ProfileDocument is reset and reloaded straight from the written file, so only LoadOptionList
  // runs, without LoadDeviceProfiles.
  ProfileDocument.Reset();
  ProfileDocument.Load(folder_.File("profile.xml"));
  // Starts with a stale value and a -1 selection to show that the list is replaced, not appended
  // to.
  Strings list{"stale"};
  int32_t selection = -1;

  // The path names the set and ends with a slash; the option name is looked up below it.
  LoadOptionList("xml/datalist/set/", "vsize", list, selection);

  EXPECT_EQ(list, c.values);
  EXPECT_EQ(selection, c.selection);
}

// The text is cut at every semicolon with nothing trimmed: an empty element gives one empty value,
// a trailing semicolon an empty last value, and spaces and a trailing line break stay. The default
// takes leading digits ("1st" is 1; "two" and a missing attribute give 0) and is not checked
// against the list ("7" with two values stays 7). A missing element leaves the list empty and the
// selection -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionTextTest,
    ::testing::Values(
        OptionTextCase{"TwoValues", "<vsize default=\"1\">320x240;640x480</vsize>", {"320x240", "640x480"}, 1},
        OptionTextCase{"EmptyElement", "<vsize default=\"0\"></vsize>", {""}, 0},
        OptionTextCase{"TrailingSemicolon", "<vsize default=\"0\">a;b;</vsize>", {"a", "b", ""}, 0},
        OptionTextCase{"ValuesAsWritten", "<vsize default=\"0\">a ; b</vsize>", {"a ", " b"}, 0},
        OptionTextCase{"LineBreakBeforeEndTag", "<vsize default=\"0\">Pad;Crop\n</vsize>", {"Pad", "Crop\n"}, 0},
        OptionTextCase{"NoDefault", "<vsize>a;b</vsize>", {"a", "b"}, 0},
        OptionTextCase{"DefaultNotANumber", "<vsize default=\"two\">a;b</vsize>", {"a", "b"}, 0},
        OptionTextCase{"DefaultLeadingDigits", "<vsize default=\"1st\">a;b</vsize>", {"a", "b"}, 1},
        OptionTextCase{"DefaultPastTheList", "<vsize default=\"7\">a;b</vsize>", {"a", "b"}, 7},
        OptionTextCase{"Missing", "<vcodec default=\"1\">a;b</vcodec>", {}, -1}),
    [](const ::testing::TestParamInfo<OptionTextCase>& info) { return std::string(info.param.name); });

// The limits of the option texts: data at the limit is read whole, data
// past it is refused with a message naming the option, never cut short.
struct LimitCase {
  const char* name;
  std::string text;
  // Whether the loader must take the text whole (true) or refuse it (false).
  bool accepted;
};

class OptionLimitTest : public DeviceProfilesTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(OptionLimitTest, RefusesTooLongTextsWithAMessage) {
  const LimitCase& c = GetParam();
  WriteFormat("<ipod>\n<profile name=\"P\" datalist=\"set\" format=\"mp4\"/>\n</ipod>\n");
  // acodec follows vsize in the same set as a control that must load in every case.
  WriteProfile("<set>\n" + Option("vsize", c.text, 0) + Option("acodec", "AAC", 0) + "</set>\n");

  testing::internal::CaptureStderr();
  LoadDeviceProfiles(ProfileOptionLists, job_, 0);
  const std::string messages = testing::internal::GetCapturedStderr();

  if (c.accepted) {
    ASSERT_FALSE(ProfileOptionLists.ValuesOf(kOptionVideoSize).empty());
    std::string joined;
    // Rejoining the values with semicolons must give back the exact text, which shows no value was
    // cut short.
    for (const std::string& value : ProfileOptionLists.ValuesOf(kOptionVideoSize)) {
      joined += (joined.empty() ? "" : ";") + value;
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(messages, "");
  } else {
    // A refused text leaves vsize empty and unselected, and the message names the option in
    // quotes.
    EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionVideoSize).empty());
    EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoSize), -1);
    EXPECT_NE(messages.find("\"vsize\""), std::string::npos) << messages;
  }
  // The other options of the set are unaffected.
  EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionAudioCodec), (Strings{"AAC"}));
}

// Builds count values of length bytes each, the i-th made of the letter 'a' + i, joined by
// semicolons; Values(2, 3) is "aaa;bbb", and Values(4, 255) is 4 * 255 + 3 = 1023 bytes.
std::string Values(int count, std::size_t length) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? ";" : "") + std::string(length, 'a' + i);
  return text;
}

// A 255-byte value is accepted and a 256-byte one refused; the 1023-byte text is accepted, while
// appending ";z" makes 1025 bytes and is refused.
INSTANTIATE_TEST_SUITE_P(
    Limits, OptionLimitTest,
    ::testing::Values(LimitCase{"ValueAtLimit", Values(2, 255), true},
                      LimitCase{"ValuePastLimit", "320x240;" + std::string(256, 'v'), false},
                      LimitCase{"TextAtLimit", Values(4, 255), true},
                      LimitCase{"TextPastLimit", Values(4, 255) + ";z", false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceProfilesTest, ALookupPathPastTheLimitFindsNothing) {
  // "xml/datalist/" (13) + name + "/" (1) + "acodec" (6): 255 bytes with a
  // name of 235, 256 with one of 236.
  for (std::size_t length : {235u, 236u}) {
    SCOPED_TRACE(length);
    // The name is both the datalist attribute and the set's tag, so only the path length changes
    // between the two runs.
    const std::string name(length, 'n');
    WriteFormat("<ipod>\n<profile name=\"P\" datalist=\"" + name + "\" format=\"mp4\"/>\n</ipod>\n");
    WriteProfile("<" + name + ">\n" + Option("acodec", "AAC", 0) + "</" + name + ">\n");

    testing::internal::CaptureStderr();
    LoadDeviceProfiles(ProfileOptionLists, job_, 0);
    const std::string messages = testing::internal::GetCapturedStderr();

    // At 255 bytes the acodec lookup succeeds; at 256 it finds nothing, and stderr gets a message
    // mentioning the lookup path.
    if (length == 235u) {
      EXPECT_EQ(ProfileOptionLists.ValuesOf(kOptionAudioCodec), (Strings{"AAC"}));
    } else {
      EXPECT_TRUE(ProfileOptionLists.ValuesOf(kOptionAudioCodec).empty());
      EXPECT_NE(messages.find("lookup path"), std::string::npos) << messages;
    }
  }
}

// ProfileTextToInt and ProfileTextToReal read the number at the start of a text and ignore the
// rest: a leading space and a sign are accepted, and a text without a leading number gives 0. The
// integer reader drops the fraction (29.97 gives 29) and clamps to the int32 range, while the real
// reader keeps large values.
TEST(ProfileTextNumbersTest, ReadLeadingNumbersLikeTheProfileTextsWriteThem) {
  struct Case {
    std::string text;
    int32_t integer;
    double real;
  };
  const Case cases[] = {
      {"768", 768, 768},          {" 12.2", 12, 12.2},       {"29.97\n", 29, 29.97},
      {"480 (4:3)", 480, 480},    {"Original", 0, 0},        {"", 0, 0},
      {"-5", -5, -5},             {"+7", 7, 7},              {"99999999999", 2147483647, 99999999999.0},
      {"-99999999999", -2147483647 - 1, -99999999999.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProfileTextToInt(c.text), c.integer);
    EXPECT_DOUBLE_EQ(ProfileTextToReal(c.text), c.real);
  }
}

TEST(ProfileOptionListsRecordTest, StartsEmptyAndRefusesUnknownOptionCodes) {
  // A new record has profile index 0, and every option code from 1 to kOptionCount has no values,
  // selection -1 and no selected value.
  ProfileOptionListsRecord lists;
  EXPECT_EQ(lists.profileIndex, 0);
  for (int code = 1; code <= kOptionCount; ++code) {
    EXPECT_EQ(lists.SelectionOf(code), -1);
    EXPECT_TRUE(lists.ValuesOf(code).empty());
    EXPECT_EQ(lists.SelectedValue(code), nullptr);
  }
  // Codes 0 and 14 are outside the accepted range and throw instead of returning a reference.
  EXPECT_THROW(lists.SelectionOf(0), win::InvalidArgumentError);
  EXPECT_THROW(lists.ValuesOf(14), win::InvalidArgumentError);

  // ValuesOf and SelectionOf return references, so the lists are filled by assignment.
  lists.ValuesOf(kOptionAspect) = {"Pad", "Stretch"};
  lists.SelectionOf(kOptionAspect) = 1;
  ASSERT_NE(lists.SelectedValue(kOptionAspect), nullptr);
  EXPECT_EQ(*lists.SelectedValue(kOptionAspect), "Stretch");
  // SelectedValue returns null for a selection past the list's end, here 2 with two values, as it
  // does for -1.
  lists.SelectionOf(kOptionAspect) = 2;
  EXPECT_EQ(lists.SelectedValue(kOptionAspect), nullptr);
}

}  // namespace
