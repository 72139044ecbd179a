// Every device category's first profile, and every profile of a few
// categories, converted in process from a generated clip and checked with
// libavformat.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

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
#include "platform/outside/codec_names.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace encoded_media;

// No message may reach the user while a job is added and prepared.
class FailingPrompts : public FakePrompts {
 public:
  // Records a test failure for any message box, then answers as the plain fake does so the job can
  // still go on.
  int ShowMessageBox(const std::string& caption, bool owner, const std::string& text, unsigned style) override {
    ADD_FAILURE() << "unexpected message: " << text;
    return FakePrompts::ShowMessageBox(caption, owner, text, style);
  }
};

// The name libavformat reports for the codec our encoder name stands for.
std::string ReportedVideoCodec(const std::string& jobCodec) {
  // Job codec names are the program's own. They are mapped to an FFmpeg encoder name, and that
  // encoder's codec id gives the name libavformat reports for the stream, or ? when no such
  // encoder is built in.
  const AVCodec* encoder = avcodec_find_encoder_by_name(outside::MapVideoCodecName(jobCodec).c_str());
  return encoder ? avcodec_get_name(encoder->id) : "?";
}
std::string ReportedAudioCodec(const std::string& jobCodec) {
  outside::AudioEncoderName name = outside::MapAudioCodecName(jobCodec);
  // An AMR-NB mapping is marked by a flag rather than by an encoder name, so its reported name is
  // returned directly.
  if (name.amrNb) return "amr_nb";
  const AVCodec* encoder = avcodec_find_encoder_by_name(name.ffmpegName.c_str());
  return encoder ? avcodec_get_name(encoder->id) : "?";
}

struct ProfileCase {
  int category;
  int profile;
};

std::string CaseName(const ::testing::TestParamInfo<ProfileCase>& info) {
  return std::string(CategoryElementNames[static_cast<size_t>(info.param.category)]) + "_" +
         std::to_string(info.param.profile);
}

// One case per category for profile 0, then profiles 1 to count - 1 of the three whole categories;
// {3, 6}, for example, adds profiles 1 to 5 of category 3.
std::vector<ProfileCase> Cases() {
  std::vector<ProfileCase> cases;
  for (int category = 0; category < kCategoryCount; ++category) cases.push_back({category, 0});
  // Whole categories: the portable player's own names, Flash video, sound only.
  const std::pair<int, int> whole[] = {{3, 6}, {9, 9}, {14, 8}};
  for (auto [category, count] : whole) {
    for (int profile = 1; profile < count; ++profile) cases.push_back({category, profile});
  }
  return cases;
}

class InProcessConversionTest : public ::testing::TestWithParam<ProfileCase> {
 protected:
  void SetUp() override {
    QuietFfmpeg();
    // XDG_CONFIG_HOME points at a temporary folder, so any settings written during the run land
    // there. The lists and current job start empty, so each case adds exactly one job at index 0.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    InstallProductValues(ConverterProductValues());
    SavePathInUse = output.Path().string();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    CurrentJob = CONVERT_PARAM{};
    encoder.SetFrontEnd(&frontEnd);
    jobList.followsJobList = true;
  }
  void TearDown() override {
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
  }

  TempFolder config, output, media;
  FakeJobList jobList;
  FailingPrompts prompts;
  InProcessFrontEnd frontEnd;
  CIpodEncoder encoder;
};

TEST_P(InProcessConversionTest, TheOutputPlaysWithTheProfileSettings) {
  const ProfileCase c = GetParam();
  CurrentCategory = c.category;
  CurrentProfileIndex = c.profile;
  CurrentJob.category = c.category;
  // Loading the category's profiles can change CurrentProfileIndex. The assertion below therefore
  // stops a case that asks for more profiles than the category has before any conversion runs.
  LoadDeviceProfiles(ProfileOptionLists, CurrentJob, CurrentProfileIndex);
  ApplyProfileOptions(CurrentJob, ProfileOptionLists, 0);
  ASSERT_EQ(CurrentProfileIndex, c.profile) << "the category has fewer profiles";

  // A 3 s clip at 640 by 480 with both picture and sound; the output's duration may differ from it
  // by up to 0.5 s.
  const std::string clip = MakeMediaClip(media.Path(), "source.avi", ClipKind::kVideoAudio, 3, 640, 480);
  MEDIAFILEINFO probe;
  CurrentJob.conversionMode = kConversionInProcess;
  ASSERT_TRUE(AddJobForFile(clip, "source", probe, jobList, prompts));
  std::string error;
  // Arguments are built in two steps: first from the job into the encoder, then by the encoder
  // itself. A failed encode prints the argument text.
  ASSERT_TRUE(BuildSarvexArguments(prompts, encoder, error)) << error;
  ASSERT_TRUE(encoder.BuildArguments());
  ASSERT_EQ(encoder.Encode(), 0) << GetArgumentText();

  const CONVERT_PARAM& job = GetJobAt(0);
  const FileFacts facts = Inspect(job.outputPath);
  ASSERT_TRUE(facts.opened) << job.outputPath;
  EXPECT_NEAR(facts.seconds, 3.0, 0.5);

  const StreamFacts* video = facts.First(AVMEDIA_TYPE_VIDEO);
  // An mpg or rm container is expected to carry a picture even when the job names no video codec.
  // Only a profile with neither a video codec nor one of those containers must come out without a
  // picture.
  const bool containerChoosesCodec = job.container == "mpg" || job.container == "rm";
  if (job.videoCodec.empty() && !containerChoosesCodec) {
    EXPECT_EQ(video, nullptr) << "a sound-only profile gained a picture";
  } else {
    ASSERT_NE(video, nullptr) << "the picture is missing";
    if (!job.videoCodec.empty()) {
      EXPECT_EQ(video->codec, ReportedVideoCodec(job.videoCodec));
    }
    EXPECT_EQ(video->width, job.outputWidth);
    EXPECT_EQ(video->height, job.outputHeight);
  }
  const StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(audio, nullptr);
  if (!job.audioCodec.empty()) {
    EXPECT_EQ(audio->codec, ReportedAudioCodec(job.audioCodec));
  }
  // Only sample rates and channel counts the job sets above zero are compared with the output.
  if (job.sampleRate > 0) {
    EXPECT_EQ(audio->sampleRate, job.sampleRate);
  }
  if (job.channels > 0) {
    EXPECT_EQ(audio->channels, job.channels);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, InProcessConversionTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
