/*
 * Checks the in-process ffmpeg front end, run mostly the way the job queue does it. Describe fills
 * a CIpodEncoder's job fields, Convert builds its argument vector and calls Encode, and RunVector
 * feeds a hand-made vector straight to the front end. Every progress report lands in reports_
 * through the global callback, and the front end's stderr is captured into errors_. Inspect
 * reopens each output with libavformat to check codecs, picture size, sound rate, channels, length
 * and title. The globals a test sets, the callback and the stop signal, are cleared in TearDown,
 * which also pumps waiting window messages.
 */
#include "engine/ffmpeg_front_end.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/convert_job_handler.h"
#include "engine/ffmpeg_progress.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/param_container.h"
#include "platform/av/av_handles.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// What libavformat finds in a file.
struct MediaSummary {
  bool opened = false;
  std::string videoCodec;  // empty: no video stream
  int width = 0;
  int height = 0;
  std::string audioCodec;  // empty: no audio stream
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;
  std::string title;
};

// Returns a summary with opened false when the file cannot be opened or its streams cannot be
// read; the "file:" prefix makes libavformat treat the path as a local file.
MediaSummary Inspect(const std::string& path) {
  MediaSummary summary;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, nullptr) < 0) return summary;
  const av::InputFormatPtr input(opened);
  AVFormatContext* context = input.get();
  if (avformat_find_stream_info(context, nullptr) >= 0) {
    summary.opened = true;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
      const AVCodecParameters* codec = context->streams[i]->codecpar;
      // Only the first video stream and the first audio stream are recorded; later ones are
      // skipped because the codec field is already set.
      if (codec->codec_type == AVMEDIA_TYPE_VIDEO && summary.videoCodec.empty()) {
        summary.videoCodec = avcodec_get_name(codec->codec_id);
        summary.width = codec->width;
        summary.height = codec->height;
      }
      if (codec->codec_type == AVMEDIA_TYPE_AUDIO && summary.audioCodec.empty()) {
        summary.audioCodec = avcodec_get_name(codec->codec_id);
        summary.sampleRate = codec->sample_rate;
        summary.channels = codec->ch_layout.nb_channels;
      }
    }
    // Duration comes in AV_TIME_BASE units, microseconds: 3,000,000 becomes 3.0 s, and an unknown
    // duration leaves 0.
    if (context->duration != AV_NOPTS_VALUE) summary.seconds = context->duration / double(AV_TIME_BASE);
    // The container's title tag, left empty when there is none, which the second-run test relies
    // on.
    if (const AVDictionaryEntry* title = av_dict_get(context->metadata, "title", nullptr, 0)) {
      summary.title = title->value;
    }
  }
  return summary;
}

// What the progress callback was handed, report by report.
struct ReportLog {
  struct Report {
    double seconds;
    int64_t kilobytes;
    std::string status;
  };
  std::vector<Report> reports;
  // Keeps seconds, kilobytes and status for every report in order, so tests can check that they
  // grow and that the last one matches the finished file.
  static void Record(const TranscodeProgress* progress, void* log) {
    static_cast<ReportLog*>(log)->reports.push_back(
        {progress->timeSeconds, progress->sizeKilobytes, progress->statusText});
  }
};

// Runs the in-process encoder the way the queue does: fields, vector, run;
// every report lands in reports_ and the front end's messages in errors_.
class FfmpegFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FfmpegProgressCallback = {&ReportLog::Record, &reports_};
    // Convert and RunVector then use a single front-end instance, which the second-run test
    // depends on.
    encoder_.SetFrontEnd(&frontEnd_);
  }
  void TearDown() override {
    FfmpegProgressCallback = {};
    FfmpegStopSignal = 0;
    // Delivers messages still waiting, such as a last repost from a busy window, so they cannot
    // reach the next test.
    win::MessageLoop::ForCurrentThread().PumpWaiting();
  }

  // A job's fields as the queue fills them for a device: range, size,
  // codecs and container; -1 / empty keep the source's.
  void Describe(const std::string& input, const std::string& output, const std::string& container,
                const std::string& videoCodec, const std::string& audioCodec, int width = -1, int height = -1) {
    encoder_.inputPath = input;
    encoder_.outputPath = output;
    encoder_.container = container;
    encoder_.videoCodec = videoCodec;
    encoder_.audioCodec = audioCodec;
    encoder_.outputWidth = width;
    encoder_.outputHeight = height;
    // The title is the output's name without its folder or extension: first.mp4 gives "first".
    encoder_.title = std::filesystem::path(output).stem().string();
  }

  // Builds the encoder's vector and runs it through the encoder.
  int Convert() {
    EXPECT_TRUE(encoder_.BuildArguments()) << encoder_.Arguments().Error();
    return Captured([&] { return encoder_.Encode(); });
  }

  // Runs a vector made by hand.
  int RunVector(CParamContainer& arguments) {
    // Runs a hand-built vector on the front end directly, without the encoder's own vector.
    return Captured([&] { return frontEnd_.Run(arguments.Argc(), arguments.Argv()); });
  }

  template <typename RunFunction>
  int Captured(RunFunction run) {
    // Reports are cleared and only stderr is captured, so each check sees just this run's reports
    // and messages.
    reports_.reports.clear();
    ::testing::internal::CaptureStderr();
    const int result = run();
    errors_ = ::testing::internal::GetCapturedStderr();
    return result;
  }

  TempFolder folder_;
  InProcessFrontEnd frontEnd_;
  CIpodEncoder encoder_;
  ReportLog reports_;
  std::string errors_;
};

// A width or height of -1 and empty codecs keep the source's; an empty expected codec means the
// output has no stream of that kind, with 0 for its size or rate.
struct ConversionCase {
  const char* name;
  const char* source;
  ClipKind kind;
  const char* output;
  const char* container;
  const char* videoCodec;
  const char* audioCodec;
  int width;
  int height;
  int sampleRate;
  int channels;
  // What the output holds.
  const char* expectedVideo;
  const char* expectedAudio;
  int expectedWidth;
  int expectedHeight;
  int expectedSampleRate;
};

TEST_F(FfmpegFrontEndTest, ConvertsWholeSourcesIntoDeviceFiles) {
  // The MP3 cases ask for no video codec and get none; the silent AVI asks for libmp3lame yet gets
  // no sound, because its source has none.
  const ConversionCase cases[] = {
      {"iPod H.264", "clip.avi", ClipKind::kVideoAudio, "ipod.mp4", "mp4", "libx264", "libfaac", 320, 240, 44100, 2,
       "h264", "aac", 320, 240, 44100},
      {"PSP MPEG-4, scaled down", "clip.mkv", ClipKind::kVideoAudio, "psp.MP4", "psp", "mpeg4", "libfaac", 176, 144,
       24000, 2, "mpeg4", "aac", 176, 144, 24000},
      {"AVI Xvid with MP3", "clip.mp4", ClipKind::kVideoAudio, "xvid.avi", "avi", "libxvid", "libmp3lame", 320, 240,
       44100, 2, "mpeg4", "mp3", 320, 240, 44100},
      {"sound only into MP3, mono", "tone.wav", ClipKind::kAudioOnly, "tone.mp3", "mp3", "", "libmp3lame", -1, -1,
       22050, 1, "", "mp3", 0, 0, 22050},
      {"sound of a film into MP3", "film.avi", ClipKind::kVideoAudio, "film.mp3", "mp3", "", "libmp3lame", -1, -1,
       44100, 2, "", "mp3", 0, 0, 44100},
      {"silent picture into AVI", "mute.flv", ClipKind::kVideoOnly, "mute.avi", "avi", "mpeg4", "libmp3lame", 320, 240,
       44100, 2, "mpeg4", "", 320, 240, 0},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = MakeMediaClip(folder_.Path(), c.source, c.kind, 3.0);
    ASSERT_FALSE(source.empty());
    const std::string output = folder_.File(c.output);
    Describe(source, output, c.container, c.videoCodec, c.audioCodec, c.width, c.height);
    encoder_.sampleRate = c.sampleRate;
    encoder_.channels = c.channels;

    ASSERT_EQ(Convert(), 0) << errors_;

    const MediaSummary result = Inspect(output);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.videoCodec, c.expectedVideo);
    EXPECT_EQ(result.width, c.expectedWidth);
    EXPECT_EQ(result.height, c.expectedHeight);
    EXPECT_EQ(result.audioCodec, c.expectedAudio);
    EXPECT_EQ(result.sampleRate, c.expectedSampleRate);
    // Channels are checked only where sound is expected, since a missing stream leaves 0.
    if (*c.expectedAudio) {
      EXPECT_EQ(result.channels, c.channels);
    }
    EXPECT_NEAR(result.seconds, 3.0, 0.5);
    // The closing summary on stderr shows that the run reached its end.
    EXPECT_NE(errors_.find("video:"), std::string::npos) << "closing summary on stderr: " << errors_;
    EXPECT_NE(errors_.find("muxing overhead"), std::string::npos) << errors_;
  }
}

TEST_F(FfmpegFrontEndTest, TakesOnlyTheChosenRange) {
  // H.264 from the fixture has one key frame at the start: every cut below
  // starts between key frames and must drop what precedes it.
  const std::string source = MakeMediaClip(folder_.Path(), "long.mp4", ClipKind::kVideoAudio, 6.0);
  ASSERT_FALSE(source.empty());
  struct RangeCase {
    double start;
    double end;
    double seconds;
  };
  // Each case gives start, end and expected length; an end of -1 runs to the source's end, so 6 -
  // 3.2 = 2.8 s.
  const RangeCase cases[] = {{0, 2, 2}, {2, 4.5, 2.5}, {1.5, 6, 4.5}, {3.2, -1, 2.8}};
  int made = 0;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " to " << c.end);
    const std::string output = folder_.File("range" + std::to_string(made++) + ".mp4");
    Describe(source, output, "mp4", "mpeg4", "libfaac");
    encoder_.startTime = c.start;
    encoder_.endTime = c.end;

    ASSERT_EQ(Convert(), 0) << errors_;

    const MediaSummary result = Inspect(output);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.videoCodec, "mpeg4");
    EXPECT_EQ(result.audioCodec, "aac");
    EXPECT_NEAR(result.seconds, c.seconds, 0.5);
    ASSERT_FALSE(reports_.reports.empty());
    // The last report counts from the cut start: the 2 to 4.5 case reports about 2.5 s, not 4.5.
    EXPECT_NEAR(reports_.reports.back().seconds, c.seconds, 0.5);
  }
}

TEST_F(FfmpegFrontEndTest, ASecondRunSeesNoneOfTheFirstRunsOptions) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 3.0);
  ASSERT_FALSE(source.empty());

  Describe(source, folder_.File("first.mp4"), "mp4", "mpeg4", "libfaac", 160, 120);
  encoder_.startTime = 1;
  encoder_.endTime = 2;
  encoder_.sampleRate = 22050;
  encoder_.channels = 1;
  ASSERT_EQ(Convert(), 0) << errors_;
  const MediaSummary first = Inspect(folder_.File("first.mp4"));
  EXPECT_EQ(first.width, 160);
  EXPECT_EQ(first.sampleRate, 22050);
  EXPECT_EQ(first.title, "first");
  EXPECT_NEAR(first.seconds, 1.0, 0.5);

  // A fresh encoder: nothing of the first job in its vector either.
  CIpodEncoder second;
  // A fresh encoder sharing frontEnd_; only paths, container and codecs are set, so everything
  // else must come from the source.
  second.SetFrontEnd(&frontEnd_);
  second.inputPath = source;
  second.outputPath = folder_.File("second.mp4");
  second.container = "mp4";
  second.videoCodec = "mpeg4";
  second.audioCodec = "libfaac";
  ASSERT_TRUE(second.BuildArguments());
  ASSERT_EQ(Captured([&] { return second.Encode(); }), 0) << errors_;

  const MediaSummary result = Inspect(folder_.File("second.mp4"));
  ASSERT_TRUE(result.opened);
  // The source's own 320x240, 44100 Hz, stereo and full 3 s show that none of the first run's
  // options stayed in the shared front end.
  EXPECT_EQ(result.width, 320);
  EXPECT_EQ(result.height, 240);
  EXPECT_EQ(result.sampleRate, 44100);
  EXPECT_EQ(result.channels, 2);
  // The second encoder never set a title, so an empty one shows that the first job's title was not
  // carried over.
  EXPECT_EQ(result.title, "");
  EXPECT_NEAR(result.seconds, 3.0, 0.5);
}

TEST_F(FfmpegFrontEndTest, AVectorThatCannotBeRunEndsBeforeAnyWork) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 1.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("never.mp4");
  struct VectorCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> messages;
  };
  // Every vector is rejected while its arguments are read, so each case expects exit code 1, its
  // messages on stderr, no report and no output file.
  const VectorCase cases[] = {
      {"no output", {{"-y", ""}, {"-i", source}, {"-f", "mp4"}}, {"Must supply at least one output file\n"}},
      {"no input", {{"-y", ""}, {"-f", "mp4"}, {"", output}}, {"Must supply at least one input file\n"}},
      {"unknown option before the output",
       {{"-y", ""}, {"-i", source}, {"-bogus", "1"}, {"", output}},
       {"ffmpeg: unrecognized option '-bogus'\n", "Must supply at least one output file\n"}},
      {"option without its value", {{"-i", source}, {"-t", ""}}, {"ffmpeg: missing argument for option '-t'\n"}},
      {"a number that is none", {{"-i", source}, {"-ar", "fast"}, {"", output}}, {"fast"}},
  };
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    CParamContainer arguments;
    for (const auto& [option, value] : c.options) arguments.AddOption(option, value);

    EXPECT_EQ(RunVector(arguments), 1);
    for (const std::string& message : c.messages) EXPECT_NE(errors_.find(message), std::string::npos) << errors_;
    EXPECT_TRUE(reports_.reports.empty());
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

// A main dialog whose handler presses Stop while the run is pumping.
TEST_F(FfmpegFrontEndTest, StopPressedDuringTheRunEndsItAfterThePacket) {
  // The message is posted before the run starts, so it is handled only once the run pumps messages
  // with its work under way.
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 3.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("stopped.mp4");
  Describe(source, output, "mp4", "mpeg4", "libfaac");

  constexpr win::MessageId kStopCommand = win::kUserMessage + 77;
  RecordingWindow dialog([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    // As the queue's Stop does: the signal, and the vector emptied under
    // the running front end.
    if (message == kStopCommand) encoder_.Stop();
    return 0;
  });
  ASSERT_TRUE(dialog.Post(kStopCommand, 0, 0));

  // 255 is the stopped run's exit code, and the command must have been handled exactly once.
  EXPECT_EQ(Convert(), 255);
  EXPECT_EQ(dialog.CountOf(kStopCommand), 1);
  EXPECT_NE(errors_.find("Received signal 1: terminating.\n"), std::string::npos) << errors_;
  // The closing steps still ran: a short, finished file.
  const MediaSummary result = Inspect(output);
  ASSERT_TRUE(result.opened);
  EXPECT_LT(result.seconds, 2.5);
  ASSERT_FALSE(reports_.reports.empty());
  // The last report's size matches the file after closing, in whole KiB: a 150,000-byte file gives
  // 146.
  EXPECT_EQ(reports_.reports.back().kilobytes, int64_t(std::filesystem::file_size(output) / 1024));

  // A signal left over from that stop does not stop the next run.
  FfmpegStopSignal = 1;
  // The arguments are built again because the stop emptied the vector; the run must then finish
  // with 0 despite the leftover signal.
  ASSERT_TRUE(encoder_.BuildArguments());
  EXPECT_EQ(Convert(), 0) << errors_;
  EXPECT_EQ(errors_.find("Received signal"), std::string::npos);
}

TEST_F(FfmpegFrontEndTest, ReportsGrowAndTheLastOneHasTheFinalSize) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 4.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("progress.mp4");
  Describe(source, output, "mp4", "mpeg4", "libfaac");

  // A busy main window: every pump of the run handles one slow message, so
  // the run lasts long enough for several half-second reports.
  constexpr win::MessageId kBusy = win::kUserMessage + 78;
  // running lets the handler stop reposting once the run is done; TearDown's pump then drains the
  // last posted message.
  bool running = true;
  RecordingWindow window([&](win::MessageId message, win::WParam, win::LParam) -> win::LResult {
    if (message == kBusy && running) {
      // Sleeping 10 ms for each handled message slows every pump of the run, which stretches the
      // run across several report intervals.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      window.Post(kBusy, 0, 0);
    }
    return 0;
  });
  window.Post(kBusy, 0, 0);

  ASSERT_EQ(Convert(), 0) << errors_;
  running = false;

  const std::vector<ReportLog::Report>& reports = reports_.reports;
  // At least three reports are needed; time must rise strictly and size must never shrink from one
  // report to the next.
  ASSERT_GE(reports.size(), 3u);
  for (size_t i = 1; i < reports.size(); ++i) {
    EXPECT_GT(reports[i].seconds, reports[i - 1].seconds) << "report " << i;
    EXPECT_GE(reports[i].kilobytes, reports[i - 1].kilobytes) << "report " << i;
  }
  EXPECT_GT(reports.back().kilobytes, reports.front().kilobytes);
  EXPECT_EQ(reports.back().kilobytes, int64_t(std::filesystem::file_size(output) / 1024));
  EXPECT_NEAR(reports.back().seconds, 4.0, 0.5);
  for (const ReportLog::Report& report : reports) {
    // Each status text starts with frame= and holds a size= field.
    EXPECT_EQ(report.status.rfind("frame=", 0), 0u) << report.status;
    EXPECT_NE(report.status.find(" size="), std::string::npos) << report.status;
  }
  // FfmpegProgressRecord keeps the last status text handed out, which must equal the last
  // report's.
  EXPECT_EQ(std::string(FfmpegProgressRecord.statusText), reports.back().status);
}

TEST_F(FfmpegFrontEndTest, TheQueuesProgressHandlerFollowsARealRun) {
  const std::string source = MakeMediaClip(folder_.Path(), "clip.avi", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(source.empty());
  const std::string output = folder_.File("job.mp4");
  CONVERT_PARAM job;
  job.trimStart = 0;
  job.trimEnd = 10;  // longer than the clip: the last report stays inside it
  // The queue's handler works on the JobList entry at CurrentJobIndex, so the list is emptied and
  // the one job is placed at index 0.
  JobList.RemoveAll();
  JobList.Append(job);
  CurrentJobIndex = 0;
  ProgressCaptionText[0] = '\0';
  RecordingWindow dialog;
  // The queue's own handler replaces the fixture's log, with the dialog as its context.
  FfmpegProgressCallback = {&OnFfmpegProgress, &dialog};
  Describe(source, output, "mp4", "mpeg4", "libfaac");

  ASSERT_EQ(Convert(), 0) << errors_;
  // The handler posts to the dialog, so waiting messages are pumped before the dialog's calls are
  // read.
  win::MessageLoop::ForCurrentThread().PumpWaiting();

  const CONVERT_PARAM& done = GetJobAt(0);
  EXPECT_EQ(done.outputKilobytes, int32_t(std::filesystem::file_size(output) / 1024));
  EXPECT_NEAR(done.position, 2.0, 0.5);
  // Of the 10 s trim range the 2 s clip reaches about 2 s, which leaves about 8 s remaining.
  EXPECT_NEAR(done.remaining, 8.0, 0.5);
  ASSERT_GE(dialog.CountOf(WM_CONVERT_JOB), 1);
  const RecordingWindow::Call& last = dialog.Calls().back();
  EXPECT_EQ(last.wParam, win::WParam(CJ_PROGRESS));
  // lParam carries the percentage: 2 s of 10 is 20.
  EXPECT_NEAR(double(last.lParam), 20.0, 5.0) << "two seconds of ten";
  EXPECT_NE(std::string(ProgressCaptionText).find("Remain : 00:00:0"), std::string::npos) << ProgressCaptionText;

  // The globals are reset so that later tests start with an empty job list and no current job.
  JobList.RemoveAll();
  CurrentJobIndex = -1;
  ProgressCaptionText[0] = '\0';
}

TEST_F(FfmpegFrontEndTest, UnusableSourcesAndOutputsEndTheRunWithAnError) {
  const std::string good = MakeMediaClip(folder_.Path(), "good.mp4", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(good.empty());
  const std::string goodAvi = MakeMediaClip(folder_.Path(), "good.avi", ClipKind::kVideoAudio, 2.0);
  ASSERT_FALSE(goodAvi.empty());

  // Copies at most the given number of bytes from the start of a file; write uses gcount, so a
  // shorter source is copied whole rather than padded with zeros.
  auto truncatedCopy = [&](const std::string& from, const std::string& name, uintmax_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::string data(bytes, '\0');
    in.read(data.data(), std::streamsize(bytes));
    std::ofstream(folder_.File(name), std::ios::binary).write(data.data(), in.gcount());
    return folder_.File(name);
  };
  const std::string blocker = folder_.Write("not-a-folder", "a file where the output folder should be");

  struct BadCase {
    const char* name;
    std::string input;
    std::string output;
  };
  // Each case fails on its source or on its output path: cut, empty, non-media and missing
  // sources, and an output folder blocked by a plain file.
  const BadCase cases[] = {
      {"MP4 cut before its index", truncatedCopy(good, "cut.mp4", std::filesystem::file_size(good) / 2),
       folder_.File("cut-out.mp4")},
      {"AVI cut inside its header", truncatedCopy(goodAvi, "cut.avi", 2048), folder_.File("cut-avi-out.mp4")},
      {"zero-length file", folder_.Write("empty.avi", ""), folder_.File("empty-out.mp4")},
      {"text named .avi", folder_.Write("notes.avi", "These are not the frames you are looking for.\n"),
       folder_.File("notes-out.mp4")},
      {"missing source", folder_.File("missing.avi"), folder_.File("missing-out.mp4")},
      {"output folder that cannot be made", good, blocker + "/out.mp4"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Describe(c.input, c.output, "mp4", "mpeg4", "libfaac");
    const int result = Convert();
    EXPECT_NE(result, 0) << errors_;
    // Non-zero but not 255: an error exit, not one that looks like a stop, with some message on
    // stderr.
    EXPECT_NE(result, 255) << errors_;
    EXPECT_FALSE(errors_.empty());
  }
}

}  // namespace
