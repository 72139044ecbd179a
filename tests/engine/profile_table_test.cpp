// Every profile of the shipped format.xml, converted in process from two
// generated sources: a mono clip (1280x720 at 29.97 frames a second, H.264
// with mono AAC) and a stereo one of odd size and low rates (321x239 at 25,
// MPEG-4 with stereo 22.05 kHz MP3). Each output must decode with the ffmpeg
// tool without a single error line, and carry the profile's streams, size
// and rates over the source's whole length. The process holds the media
// graph's filter kit as the programs do.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "converter/product_constants.h"
#include "engine/device_profiles.h"
#include "engine/encoder_arguments.h"
#include "engine/ffmpeg_front_end.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "engine/source_file_adder.h"
#include "platform/dshow/filter_kit.h"
#include "platform/outside/codec_names.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

constexpr double kClipSeconds = 2.0;

enum class Source { kMono, kStereo };

struct TableCase {
  int category;
  int profile;
  Source source;
  std::string name;  // the profile's name in the picker
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << CategoryElementNames[static_cast<size_t>(c.category)] << " #" << c.profile << " \"" << c.name << "\" from the "
       << (c.source == Source::kMono ? "mono" : "stereo") << " clip";
}

std::string CaseName(const ::testing::TestParamInfo<TableCase>& info) {
  return std::string(CategoryElementNames[static_cast<size_t>(info.param.category)]) + "_" +
         std::to_string(info.param.profile) + (info.param.source == Source::kMono ? "_mono" : "_stereo");
}

// Every profile the picker offers, read from the shipped file itself so
// that a profile added there is converted here too.
std::vector<TableCase> Cases() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> previousConfig = config ? std::optional<std::string>(config) : std::nullopt;
  TempFolder scratch;
  setenv("XDG_CONFIG_HOME", scratch.Path().c_str(), 1);
  const std::string previousFolder = GetProfileFolder();
  const int previousCategory = CurrentCategory, previousProfile = CurrentProfileIndex;
  SetProfileFolder(VELK_RESOURCES_DIR);

  std::vector<TableCase> cases;
  for (int category = 0; category < kCategoryCount; ++category) {
    CurrentCategory = category;
    CONVERT_PARAM job;
    LoadDeviceProfiles(ProfileOptionLists, job, 0);
    for (size_t profile = 0; profile < ProfileNameList.size(); ++profile) {
      for (Source source : {Source::kMono, Source::kStereo}) {
        cases.push_back({category, static_cast<int>(profile), source, ProfileNameList[profile]});
      }
    }
  }

  SetProfileFolder(previousFolder);
  CurrentCategory = previousCategory;
  CurrentProfileIndex = previousProfile;
  if (previousConfig) {
    setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  return cases;
}

// No message may reach the user while a job is added and prepared.
class FailingPrompts : public FakePrompts {
 public:
  int ShowMessageBox(const std::string& caption, bool owner, const std::string& text, unsigned style) override {
    ADD_FAILURE() << "unexpected message: " << text;
    return FakePrompts::ShowMessageBox(caption, owner, text, style);
  }
};

// The name libavformat reports for the codec a job's encoder name stands for.
std::string ReportedVideoCodec(const std::string& jobCodec) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(outside::MapVideoCodecName(jobCodec).c_str());
  return encoder ? avcodec_get_name(encoder->id) : "?";
}
std::string ReportedAudioCodec(const std::string& jobCodec) {
  const outside::AudioEncoderName name = outside::MapAudioCodecName(jobCodec);
  if (name.amrNb) return "amr_nb";
  const AVCodec* encoder = avcodec_find_encoder_by_name(name.ffmpegName.c_str());
  return encoder ? avcodec_get_name(encoder->id) : "?";
}

class ProfileTableTest : public ::testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override {
    QuietFfmpeg();
    // As at the programs' start-up: the filter kit's decoders (and the
    // libraries behind them) share the process with the encoders.
    RegisterMediaGraphClasses();
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    SetProfileFolder(VELK_RESOURCES_DIR);
    SavePathInUse = output_.Path().string();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    CurrentJob = CONVERT_PARAM{};
    encoder_.SetFrontEnd(&frontEnd_);
    jobList_.followsJobList = true;
  }
  void TearDown() override {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    SetProfileFolder("");
  }

  std::string MakeSource(Source source) {
    ClipShape shape;
    shape.seconds = kClipSeconds;
    if (source == Source::kMono) {
      shape.width = 1280;
      shape.height = 720;
      shape.frameRate = "30000/1001";
      shape.sampleRate = 44100;
      shape.channels = 1;
      shape.options = {"-c:v", "libx264", "-preset", "veryfast", "-profile:v", "high", "-c:a", "aac"};
      return MakeShapedClip(media_.Path(), "mono.mp4", shape);
    }
    shape.width = 321;
    shape.height = 239;
    shape.frameRate = "25";
    shape.sampleRate = 22050;
    shape.channels = 2;
    shape.options = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};
    return MakeShapedClip(media_.Path(), "stereo.avi", shape);
  }

  TempFolder config_, output_, media_;
  FakeJobList jobList_;
  FailingPrompts prompts_;
  InProcessFrontEnd frontEnd_;
  CIpodEncoder encoder_;
};

TEST_P(ProfileTableTest, OutputDecodesCleanWithTheProfilesStreamsAndTheSourcesLength) {
  const TableCase c = GetParam();
  const std::string clip = MakeSource(c.source);
  ASSERT_FALSE(clip.empty());
  const FileFacts source = Inspect(clip);
  ASSERT_TRUE(source.opened);
  const StreamFacts* sourcePicture = source.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(sourcePicture, nullptr);

  CurrentCategory = c.category;
  CurrentProfileIndex = c.profile;
  CurrentJob.category = c.category;
  LoadDeviceProfiles(ProfileOptionLists, CurrentJob, CurrentProfileIndex);
  ApplyProfileOptions(CurrentJob, ProfileOptionLists, kOptionAll);
  ASSERT_EQ(CurrentProfileIndex, c.profile) << "the category has fewer profiles";
  ASSERT_EQ(ProfileNameList[static_cast<size_t>(c.profile)], c.name);

  MEDIAFILEINFO probe;
  CurrentJob.conversionMode = kConversionInProcess;
  ASSERT_TRUE(AddJobForFile(clip, "out", probe, jobList_, prompts_));
  std::string error;
  ASSERT_TRUE(BuildSarvexArguments(prompts_, encoder_, error)) << error;
  ASSERT_TRUE(encoder_.BuildArguments());
  ASSERT_EQ(encoder_.Encode(), 0) << GetArgumentText();

  const CONVERT_PARAM& job = GetJobAt(0);
  const FileFacts facts = Inspect(job.outputPath);
  ASSERT_TRUE(facts.opened) << job.outputPath;

  const std::vector<std::string> errors = FfmpegDecodeErrors(job.outputPath);
  EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();

  // The whole source, to within a few frames or sound packets.
  EXPECT_NEAR(facts.seconds, source.seconds, 0.2);

  const bool containerChoosesCodec = job.container == "mpg" || job.container == "rm";
  const bool wantsPictures = !job.videoCodec.empty() || (containerChoosesCodec && c.category != kAudioOnlyCategory);
  const StreamFacts* picture = facts.First(AVMEDIA_TYPE_VIDEO);
  if (!wantsPictures) {
    EXPECT_EQ(picture, nullptr) << "a sound-only profile gained a picture";
  } else if (picture == nullptr) {
    ADD_FAILURE() << "the picture is missing";
  } else {
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
    if (!job.videoCodec.empty()) {
      EXPECT_EQ(picture->codec, ReportedVideoCodec(job.videoCodec));
    }
    EXPECT_EQ(picture->width, job.outputWidth);
    EXPECT_EQ(picture->height, job.outputHeight);
    // The profile's frame rate, or the source's where it keeps the original.
    const double rate = job.frameRate > 0 ? job.frameRate : sourcePicture->frameRate;
    EXPECT_NEAR(picture->frameRate, rate, rate * 0.01) << "the file's frame rate";
  }

  const StreamFacts* sound = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(sound, nullptr) << "the sound is missing";
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1);
  if (!job.audioCodec.empty()) {
    EXPECT_EQ(sound->codec, ReportedAudioCodec(job.audioCodec));
  }
  const StreamFacts* sourceSound = source.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(sourceSound, nullptr);
  EXPECT_EQ(sound->channels, job.channels > 0 ? job.channels : sourceSound->channels);
  EXPECT_EQ(sound->sampleRate, job.sampleRate > 0 ? job.sampleRate : sourceSound->sampleRate);
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, ProfileTableTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
