// The profile files the programs ship with: every profile must load, apply
// and name only codecs and containers the encoders can produce, in
// combinations the devices and the muxers accept.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/device_profiles.h"
#include "engine/path_utils.h"
#include "engine/profile_applier.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "tests/support/temp_folder.h"

namespace {

const std::set<std::string> kVideoCodecs = {"libx264", "h263",     "libxvid",    "flv",
                                            "wmv2",    "wmv3",     "mpeg2video", "mpeg1video"};
const std::set<std::string> kAudioCodecs = {"libfaac", "libmp3lame", "wmav2", "wmav3", "libamr_nb", "mp2", "ogg"};
const std::set<std::string> kContainers = {"mp4", "psp", "ipod", "3gp", "3g2", "asf", "avi",
                                           "flv", "mpg", "vob", "mov", "m4a", "aac", "mp3",
                                           "wav", "ac3", "wma", "amr", "ogg", "rm"};

// Rows of the picker per category: its label strips are drawn for exactly
// these counts.
constexpr int kPickerRows[kCategoryCount] = {13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 38, 9, 6, 8};

struct Size {
  int width;
  int height;
  bool operator<(const Size& other) const {
    return width != other.width ? width < other.width : height < other.height;
  }
};

class ProfileResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp points XDG_CONFIG_HOME at a fresh temporary folder, so nothing a profile load writes
    // or reads lands in the user's real config. It keeps any earlier value for TearDown and loads
    // profiles from the source resources. It also resets the two globals that the loader reads.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    SetProfileFolder(VELK_RESOURCES_DIR);
    CurrentCategory = 0;
    CurrentProfileIndex = 0;
  }

  void TearDown() override {
    SetProfileFolder("");
    CurrentCategory = 0;
    CurrentProfileIndex = 0;
    // An empty optional means the variable was unset before the test, so it is removed again
    // rather than set to an empty string.
    if (previousConfig_) {
      setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Loads the profile, applies it whole and returns the job.
  CONVERT_PARAM LoadAndApply(int category, int profile) {
    // Both globals must be set before LoadDeviceProfiles, because the loader picks the category's
    // file from CurrentCategory. kOptionAll then applies every option of the loaded set at once.
    CurrentCategory = category;
    CurrentProfileIndex = profile;
    CONVERT_PARAM job;
    LoadDeviceProfiles(ProfileOptionLists, job, profile);
    ApplyProfileOptions(job, ProfileOptionLists, kOptionAll);
    return job;
  }

  std::string Describe(int category, int profile) const {
    // A profile index past the end of ProfileNameList prints as "?" instead of indexing out of
    // range. A valid profile 3 prints as the category name, then " #3", then the quoted profile
    // name.
    return std::string(CategoryElementNames[static_cast<std::size_t>(category)]) + " #" + std::to_string(profile) +
           " \"" + (static_cast<std::size_t>(profile) < ProfileNameList.size() ? ProfileNameList[profile] : "?") +
           "\"";
  }

 private:
  TempFolder config_;
  std::optional<std::string> previousConfig_;
};

// What the encoders and the devices accept together.
void ExpectSaneCombination(const CONVERT_PARAM& job, int category) {
  // Only the audio-only category counts as sound-only; every other category passed in is checked
  // as a video job.
  const bool video = category != kAudioOnlyCategory;
  EXPECT_TRUE(kContainers.count(job.container)) << job.container;
  if (!video) {
    EXPECT_EQ(job.videoCodec, "");
    // WAV and AC3 name no codec: the container decides.
    if (job.audioCodec.empty()) {
      EXPECT_TRUE(job.container == "wav" || job.container == "ac3") << job.container;
    } else {
      EXPECT_TRUE(kAudioCodecs.count(job.audioCodec)) << job.audioCodec;
    }
    // The +1 lets a WAV job pass with a bit rate of 0. WAV at 0 gives 1 > 0 and passes, while MP3
    // at 0 gives 0 and fails.
    EXPECT_GT(job.audioBitRate + (job.container == "wav" ? 1 : 0), 0);
  } else {
    // Any name outside kVideoCodecs fails, including an empty one, so every video job must name
    // its encoder.
    EXPECT_TRUE(kVideoCodecs.count(job.videoCodec)) << job.videoCodec;
    // A video job without an audio codec would get the container's default.
    EXPECT_TRUE(kAudioCodecs.count(job.audioCodec)) << job.audioCodec;
    EXPECT_GT(job.outputWidth, 0);
    EXPECT_GT(job.outputHeight, 0);
    // Both output sides must be even, so 720x480 passes and 721x480 fails.
    EXPECT_EQ(job.outputWidth % 2, 0);
    EXPECT_EQ(job.outputHeight % 2, 0);
    EXPECT_GT(job.videoBitRate, 0);
    EXPECT_GT(job.audioBitRate, 0);
  }
  EXPECT_GT(job.sampleRate, 0);
  EXPECT_TRUE(job.channels == 1 || job.channels == 2) << job.channels;
  EXPECT_GT(job.volume, 0);

  if (job.videoCodec == "h263") {
    // H.263 accepts only these fixed picture sizes. Size's ordering lets std::set look up a width
    // and height pair.
    const std::set<Size> h263Sizes = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    EXPECT_TRUE(h263Sizes.count({job.outputWidth, job.outputHeight}))
        << job.outputWidth << "x" << job.outputHeight;
  }
  if (job.audioCodec == "libamr_nb") {
    EXPECT_EQ(job.sampleRate, 8000);
    EXPECT_EQ(job.channels, 1);
    EXPECT_LE(job.audioBitRate, 12.2);
  }
  // Muxer rules follow; each block checks only jobs whose container or codec it names and does
  // nothing for the rest.
  if (job.container == "3gp" || job.container == "3g2") {
    EXPECT_TRUE(job.audioCodec == "libfaac" || job.audioCodec == "libamr_nb") << job.audioCodec;
  }
  if (job.container == "flv") {
    EXPECT_EQ(job.audioCodec, "libmp3lame");
    EXPECT_TRUE(job.sampleRate == 11025 || job.sampleRate == 22050 || job.sampleRate == 44100) << job.sampleRate;
  }
  if (job.container == "asf" || job.container == "wma") {
    EXPECT_TRUE(job.audioCodec == "wmav2" || job.audioCodec == "wmav3") << job.audioCodec;
  }
  if (job.container == "asf") {
    EXPECT_TRUE(job.videoCodec == "wmv2" || job.videoCodec == "wmv3") << job.videoCodec;
  }
  // This is the reverse of the ASF check, so WMV video is rejected in any other container.
  if (job.videoCodec == "wmv2" || job.videoCodec == "wmv3") {
    EXPECT_EQ(job.container, "asf");
  }
  if (job.videoCodec == "mpeg1video" || job.videoCodec == "mpeg2video") {
    EXPECT_TRUE(job.container == "mpg" || job.container == "vob") << job.container;
    EXPECT_EQ(job.audioCodec, "mp2");
    // MPEG video only knows the standard frame rates.
    const double rates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
    bool standard = false;
    // The 1e-9 tolerance means the stored rate must equal the listed value. 29.97 passes, but
    // 30000/1001, which is 29.97003, fails.
    for (double rate : rates) standard = standard || std::fabs(job.frameRate - rate) < 1e-9;
    EXPECT_TRUE(standard) << job.frameRate;
  }
  if (job.videoCodec == "mpeg1video") {
    EXPECT_EQ(job.sampleRate, 44100);
    EXPECT_EQ(job.outputWidth, 352);
    EXPECT_TRUE(job.outputHeight == 240 || job.outputHeight == 288) << job.outputHeight;
  }
  if (job.container == "vob") {
    EXPECT_EQ(job.sampleRate, 48000);
  }
  if (job.container == "psp") {
    EXPECT_TRUE(job.sampleRate == 24000 || job.sampleRate == 48000) << job.sampleRate;
  }
  if (job.container == "m4a" || job.container == "aac") {
    EXPECT_EQ(job.audioCodec, "libfaac");
  }
  if (job.container == "mp3") {
    EXPECT_EQ(job.audioCodec, "libmp3lame");
  }
}

// The loader's ProfileNameList length must equal the fixed row count for each category, and every
// profile needs a name and a data entry.
TEST_F(ProfileResourcesTest, EveryCategoryHasTheProfilesThePickerShows) {
  for (int category = 0; category < kCategoryCount; ++category) {
    SCOPED_TRACE(CategoryElementNames[static_cast<std::size_t>(category)]);
    CurrentCategory = category;
    CONVERT_PARAM job;
    LoadDeviceProfiles(ProfileOptionLists, job, 0);
    EXPECT_EQ(static_cast<int>(ProfileNameList.size()), kPickerRows[category]);
    for (std::size_t i = 0; i < ProfileNameList.size(); ++i) {
      EXPECT_FALSE(ProfileNameList[i].empty()) << i;
      EXPECT_FALSE(ProfileDatalistList[i].empty()) << i;
    }
  }
  // The RealMedia category is checked once more on its own, against kRealMediaProfileCount.
  CurrentCategory = kRealMediaCategory;
  CONVERT_PARAM job;
  LoadDeviceProfiles(ProfileOptionLists, job, 0);
  EXPECT_EQ(ProfileNameList.size(), static_cast<std::size_t>(kRealMediaProfileCount));
}

TEST_F(ProfileResourcesTest, EveryProfileLoadsAndAppliesToAProducibleJob) {
  for (int category = 0; category < kCategoryCount; ++category) {
    CurrentCategory = category;
    CONVERT_PARAM probe;
    // Profile 0 is loaded here only to learn how many profiles the category holds.
    LoadDeviceProfiles(ProfileOptionLists, probe, 0);
    const int count = static_cast<int>(ProfileNameList.size());
    // ASSERT stops the whole test, since an empty category leaves nothing to loop over.
    ASSERT_GT(count, 0) << CategoryElementNames[static_cast<std::size_t>(category)];

    for (int profile = 0; profile < count; ++profile) {
      CONVERT_PARAM job;
      // The invalid-argument error is recorded and the loop moves on, so one bad profile does not
      // hide failures in later ones.
      try {
        job = LoadAndApply(category, profile);
      } catch (const win::InvalidArgumentError&) {
        ADD_FAILURE() << Describe(category, profile) << " raised the invalid-argument error";
        continue;
      }
      SCOPED_TRACE(Describe(category, profile));
      EXPECT_EQ(CurrentProfileIndex, profile);
      // Every option the set holds preselects a value of its list.
      for (int code = 1; code <= kOptionCount; ++code) {
        if (!ProfileOptionLists.ValuesOf(code).empty()) {
          EXPECT_NE(ProfileOptionLists.SelectedValue(code), nullptr) << OptionElementNames[code - 1];
        }
      }
      // RealMedia jobs skip the combination checks. They must use the rm container and carry this
      // profile's code from RealMediaProfileCodes.
      if (category == kRealMediaCategory) {
        EXPECT_EQ(job.container, "rm");
        EXPECT_EQ(job.realMediaProfileCode, RealMediaProfileCodes[static_cast<std::size_t>(profile)]);
        EXPECT_GT(job.outputWidth, 0);
        EXPECT_GT(job.outputHeight, 0);
        continue;
      }
      EXPECT_EQ(job.category, category);
      ExpectSaneCombination(job, category);
      if (category != kAudioOnlyCategory) {
        EXPECT_EQ(job.container, ProfileFormatList[static_cast<std::size_t>(profile)]);
        // rfind with position 0 returns 0 only when the text starts with the prefix.
        EXPECT_EQ(job.summaryText.rfind("Output Video: ", 0), 0u) << job.summaryText;
      } else {
        EXPECT_EQ(job.summaryText.rfind("Output Audio: ", 0), 0u) << job.summaryText;
      }
    }
  }
}

// The settings panel offers every value of a list: each one, chosen on its
// own, must be understood and keep the job producible.
TEST_F(ProfileResourcesTest, EveryOfferedValueGivesAProducibleJob) {
  for (int category = 0; category < kCategoryCount; ++category) {
    // RealMedia profiles are left out because their jobs are not checked with
    // ExpectSaneCombination.
    if (category == kRealMediaCategory) continue;
    CurrentCategory = category;
    CONVERT_PARAM probe;
    LoadDeviceProfiles(ProfileOptionLists, probe, 0);
    const int count = static_cast<int>(ProfileNameList.size());

    for (int profile = 0; profile < count; ++profile) {
      const CONVERT_PARAM base = LoadAndApply(category, profile);
      // This copy of the profile's applied option state is the starting point for every
      // single-value trial below.
      const ProfileOptionListsRecord defaults = ProfileOptionLists;
      for (int code = 1; code <= kOptionCount; ++code) {
        const std::vector<std::string>& values = defaults.ValuesOf(code);
        for (std::size_t i = 0; i < values.size(); ++i) {
          SCOPED_TRACE(Describe(category, profile) + " " + OptionElementNames[code - 1] + " \"" + values[i] + "\"");
          ProfileOptionListsRecord lists = defaults;
          // Only this option's selection moves to value i; every other option keeps the profile's
          // own choice.
          lists.SelectionOf(code) = static_cast<int32_t>(i);
          CONVERT_PARAM job = base;
          // Sentinels show whether the value was understood.
          job.videoCodec = code == kOptionVideoCodec ? "?" : job.videoCodec;
          job.audioCodec = code == kOptionAudioCodec ? "?" : job.audioCodec;
          job.aspectMode = code == kOptionAspect ? -7 : job.aspectMode;
          job.frameRate = code == kOptionFrameRate ? -1 : job.frameRate;

          // Only the chosen option code is applied, so the trial shows whether that option on its
          // own is understood.
          ApplyProfileOptions(job, lists, code);

          switch (code) {
            case kOptionVideoCodec:
              EXPECT_NE(job.videoCodec, "?");
              break;
            case kOptionAudioCodec:
              EXPECT_NE(job.audioCodec, "?");
              break;
            case kOptionAspect:
              EXPECT_NE(job.aspectMode, -7);
              break;
            case kOptionFrameRate:
              EXPECT_TRUE(values[i] == "Original" || job.frameRate > 0) << job.frameRate;
              // For "Original", the frame rate is put back to the profile's rate before the
              // combination check, which would otherwise see the sentinel.
              if (values[i] == "Original") job.frameRate = base.frameRate;
              break;
            case kOptionVideoSize:
              // There is no sentinel for the video size, so the check is only that the size text
              // was filled.
              EXPECT_FALSE(job.outputSizeText.empty());
              break;
            default:
              break;
          }
          ExpectSaneCombination(job, category);
        }
      }
    }
  }
}

// The build puts the files beside the programs; the loader finds them
// there when no other folder is set.
TEST_F(ProfileResourcesTest, TheProgramsFolderHoldsTheSameProfiles) {
  CONVERT_PARAM job;
  // The RealMedia category is used here, and only profile names are compared between the two
  // folders.
  CurrentCategory = kRealMediaCategory;
  LoadDeviceProfiles(ProfileOptionLists, job, 0);
  const std::vector<std::string> fromSources = ProfileNameList;

  // An empty folder setting makes the loader fall back to the programs' own folder. The assert
  // confirms the fallback before loading again.
  SetProfileFolder("");
  ASSERT_EQ(GetProfileFolder(), GetModuleFolder());
  LoadDeviceProfiles(ProfileOptionLists, job, 0);

  EXPECT_EQ(ProfileNameList, fromSources);
}

}  // namespace
