#include "engine/ffmpeg_front_end.h"

#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/input_file.h"
#include "engine/param_container.h"
#include "engine/path_utils.h"
#include "engine/range_shortfall.h"
#include "platform/av/av_handles.h"
#include "platform/av/av_time.h"
#include "platform/av/packet_time_guard.h"
#include "platform/outside/codec_names.h"

TranscodeProgressCallback FfmpegProgressCallback;
TranscodeProgress FfmpegProgressRecord;
std::string FfmpegFailureText;
double FfmpegReachedSeconds = 0;

namespace {

constexpr const char* kDefaultProgramName = "ffmpeg";
constexpr int64_t kReportIntervalMicros = 500000;
// A frame past the end of the range ends its stream only when this many
// in a row are past it: one damaged time stamp must not cut off the good
// frames that follow it.
constexpr int kFramesPastEndToFinish = 16;

// The report clock is the process's, not the run's: the first report of the
// process only notes the time.
int64_t LastReportMicros = -1;

using av::CodecContextPtr;
using av::FramePtr;
using av::PacketPtr;

void WriteError(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
}

// The frame's start in the input's timeline, 100 ns units; AV_NOPTS_VALUE
// when the decoder gave none.
int64_t FrameStart(const AVFrame* frame, AVRational timeBase) {
  int64_t stamp = frame->best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) stamp = frame->pts;
  if (stamp == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av::ToReferenceTime(stamp, timeBase);
}

int64_t FrameDuration(const AVFrame* frame, AVRational timeBase) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  const int64_t duration = frame->duration;
#else
  const int64_t duration = frame->pkt_duration;
#endif
  return duration > 0 ? av::ToReferenceTime(duration, timeBase) : 0;
}

// Processor time this process has spent in user mode, microseconds.
int64_t UserCpuMicros() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
}

int64_t SamplesToHundredNanoseconds(int64_t samples, int sampleRate) {
  return sampleRate > 0 ? av_rescale(samples, kUnitsPerSecond, sampleRate) : 0;
}

// count samples of frame from offset on, as a frame of their own.
FramePtr SliceAudio(const AVFrame* frame, int offset, int count) {
  FramePtr slice(av_frame_alloc());
  if (!slice) return nullptr;
  slice->format = frame->format;
  slice->sample_rate = frame->sample_rate;
  slice->nb_samples = count;
  if (av_channel_layout_copy(&slice->ch_layout, &frame->ch_layout) < 0) return nullptr;
  if (av_frame_get_buffer(slice.get(), 0) < 0) return nullptr;
  av_samples_copy(slice->extended_data, frame->extended_data, 0, offset, count, frame->ch_layout.nb_channels,
                  static_cast<AVSampleFormat>(frame->format));
  return slice;
}

// Whether the output gets a picture. The converter's sound-only jobs name a
// container but no video codec (its list for the outside encoder says so
// with -vn; this one does not), and a container whose muxer holds no video
// takes none either. MPEG and RealMedia jobs name no codec: their container
// chooses it.
bool OutputTakesVideo(const outside::EncodeOptions& options) {
  if (options.noVideo) return false;
  const bool containerChoosesCodec = options.container == "mpg" || options.container == "rm";
  if (options.videoCodec.empty() && !options.container.empty() && !containerChoosesCodec) return false;
  const std::string container = options.container.empty() ? outside::ContainerFromFileName(options.outputPath)
                                                          : options.container;
  if (container.empty()) return true;
  const std::string muxerName =
      outside::MapContainerName(container, outside::MapVideoCodecName(options.videoCodec));
  const AVOutputFormat* muxer = av_guess_format(muxerName.c_str(), nullptr, nullptr);
  // An unknown muxer is the output's to report.
  return !muxer || muxer->video_codec != AV_CODEC_ID_NONE;
}

}  // namespace

// The source being read: its demuxer, the first video and the first audio
// stream with their decoders, and the range to take from it.
struct FfmpegRun::Input {
  struct Decoder {
    int streamIndex = -1;
    CodecContextPtr codec;
    AVRational timeBase = {1, 1};
    // The end of the range has been passed: no more of this stream is used.
    bool done = false;
    // Input timeline, 100 ns: where the next frame starts when it carries
    // no time of its own.
    int64_t nextStart = AV_NOPTS_VALUE;
    // Range timeline, 100 ns: the start of the last frame handed on and
    // the end of the last frame handed on.
    int64_t lastWrittenStart = -1;
    int64_t lastWrittenEnd = -1;
    // Frames in a row that started past the end of the range.
    int framesPastEnd = 0;
    // Takes the time off a packet whose time stamp is plainly damaged.
    std::unique_ptr<av::PacketTimeGuard> guard;

    // Notes a frame that starts past the end of the range; true once the
    // stream is taken as ended there.
    bool PastEnd() {
      done = ++framesPastEnd >= kFramesPastEndToFinish;
      return done;
    }

    bool IsOpen() const { return codec != nullptr; }
  };

  av::InputFormatPtr format;
  Decoder video;
  Decoder audio;
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  // Input timeline, 100 ns: the range's start; its length, -1 to the end.
  int64_t rangeStart = 0;
  int64_t rangeLength = -1;
  // The video frame rate, for frames that carry no duration.
  AVRational frameRate = {0, 1};
  // Input timeline, 100 ns: the source's length from its start as the
  // container tells it; -1 when unknown or only guessed from the bit rate.
  int64_t sourceLength = -1;
};

// Encodes the decoded frames on a thread of its own, in the order they were
// decoded, so that decoding the next pictures overlaps scaling and encoding
// the last ones. The frames are handed over as references, not copies. The
// output is touched only with the lock held: by the thread while it writes,
// by the run while it reads the progress.
class FfmpegRun::FrameWriter {
 public:
  // Frames decoded ahead of the encoder: enough to ride out an encoder that
  // holds on to a picture for a while, few enough to bound the memory.
  static constexpr size_t kMaxQueued = 16;

  explicit FrameWriter(outside::MediaOutput& output) : output_(output), thread_([this] { Run(); }) {}
  ~FrameWriter() {
    std::string ignored;
    bool ignoredKind = false;
    Finish(ignored, ignoredKind);
  }
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Queues a reference to frame, waiting while the queue is full; false
  // (with what failed) once a write has failed.
  bool Push(bool isVideo, const AVFrame& frame, int64_t start, std::string& error, bool& failedVideo) {
    FramePtr reference(av_frame_clone(&frame));
    std::unique_lock<std::mutex> lock(queueMutex_);
    spaceFree_.wait(lock, [this] { return queue_.size() < kMaxQueued || failed_; });
    if (failed_) {
      error = error_;
      failedVideo = failedVideo_;
      return false;
    }
    if (!reference) {
      error = "out of memory for a decoded frame";
      failedVideo = isVideo;
      return false;
    }
    queue_.push_back({isVideo, std::move(reference), start});
    framesQueued_.notify_one();
    return true;
  }

  // Writes what is queued and ends the thread; false (with what failed)
  // when a write failed.
  bool Finish(std::string& error, bool& failedVideo) {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      closing_ = true;
      framesQueued_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    if (!failed_) return true;
    error = error_;
    failedVideo = failedVideo_;
    return false;
  }

  // Holds the output still while the caller reads it.
  std::unique_lock<std::mutex> LockOutput() { return std::unique_lock<std::mutex>(outputMutex_); }

 private:
  struct Item {
    bool isVideo;
    FramePtr frame;
    int64_t start;
  };

  void Run() {
    for (;;) {
      Item item;
      {
        std::unique_lock<std::mutex> lock(queueMutex_);
        framesQueued_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        item = std::move(queue_.front());
        queue_.pop_front();
        spaceFree_.notify_one();
      }
      std::string error;
      bool written;
      {
        std::lock_guard<std::mutex> lock(outputMutex_);
        written = item.isVideo ? output_.WriteVideoFrame(item.frame.get(), item.start, error)
                               : output_.WriteAudioFrame(item.frame.get(), item.start, error);
      }
      item.frame.reset();
      if (written) continue;
      std::lock_guard<std::mutex> lock(queueMutex_);
      failed_ = true;
      error_ = error;
      failedVideo_ = item.isVideo;
      // What waits behind a failed write is never written.
      queue_.clear();
      spaceFree_.notify_all();
      return;
    }
  }

  outside::MediaOutput& output_;
  std::mutex outputMutex_;
  std::mutex queueMutex_;
  std::condition_variable framesQueued_;
  std::condition_variable spaceFree_;
  std::deque<Item> queue_;
  bool closing_ = false;
  bool failed_ = false;
  bool failedVideo_ = false;
  std::string error_;
  // Last: it starts once everything above is set up.
  std::thread thread_;
};

FfmpegRun::FfmpegRun() = default;

FfmpegRun::~FfmpegRun() = default;

void FfmpegRun::FfmpegResetOptions() {
  options_ = outside::EncodeOptions();
  programName_ = kDefaultProgramName;
  writer_.reset();
  input_.reset();
  output_.reset();
  outputOpened_ = false;
  outputHadVideo_ = false;
  failed_ = false;
  failure_.clear();
  lastMessage_.clear();
  codecErrorReported_ = false;
  videoFramesEncoded_ = 0;
  audioFramesEncoded_ = 0;
  picturesSkipped_ = 0;
  runStartMicros_ = 0;
  runStartCpuMicros_ = 0;
  FfmpegProgressRecord = TranscodeProgress();
  FfmpegFailureText.clear();
  FfmpegReachedSeconds = 0;
  FfmpegStopSignal = 0;
}

bool FfmpegRun::ParseArguments(int argc, char** argv, int& result) {
  if (argc >= 1 && argv && argv[0] && argv[0][0] != '\0') programName_ = argv[0];
  if (argc > 1 && argv) {
    std::string message;
    const outside::ParseResult parsed = outside::ParseEncodeOptions(argc, argv, options_, message);
    if (parsed == outside::ParseResult::kBadValue) {
      Fail(message.empty() ? programName_ + ": invalid option value" : message);
      result = kFailed;
      return false;
    }
    if (!message.empty()) WriteError(message);
  }
  if (options_.outputPath.empty()) {
    Fail("Must supply at least one output file\n");
    result = kFailed;
    return false;
  }
  if (options_.inputPath.empty()) {
    Fail("Must supply at least one input file\n");
    result = kFailed;
    return false;
  }
  return true;
}

void FfmpegRun::Fail(const std::string& message) {
  // The encoding core repeats its first error when the output is closed.
  if (message != lastMessage_) WriteError(message);
  lastMessage_ = message;
  failed_ = true;
  if (failure_.empty()) {
    failure_ = message;
    while (!failure_.empty() && failure_.back() == '\n') failure_.pop_back();
  }
}

void FfmpegRun::FailWithOutputError(const std::string& error, const char* fallback) {
  const int stream = output_ ? output_->EncoderFailedStream() : -1;
  if (stream >= 0 && !codecErrorReported_) {
    codecErrorReported_ = true;
    // The front end's own words first, then what went wrong.
    Fail(FormatArgument("Error while opening codec for output stream #0.%d - maybe incorrect parameters such as "
                        "bit_rate, rate, width or height",
                        stream));
  }
  Fail(error.empty() ? options_.outputPath + ": " + fallback : error);
}

bool FfmpegRun::OpenInput() {
  input_ = std::make_unique<Input>();
  Input& input = *input_;
  const std::string& path = options_.inputPath;
  if (!input.packet || !input.frame) {
    Fail(path + ": " + av::ErrorText(AVERROR(ENOMEM)));
    return false;
  }
  int result = OpenInputFile(path, input.format);
  if (result < 0) {
    Fail(path + ": " + av::ErrorText(result));
    return false;
  }
  AVFormatContext* format = input.format.get();
  if (avformat_find_stream_info(format, nullptr) < 0) {
    Fail(path + ": could not find codec parameters");
    return false;
  }

  // The first stream of each kind; a cover picture is not the video.
  const bool wantVideo = OutputTakesVideo(options_);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO && input.video.streamIndex < 0 && wantVideo &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      input.video.streamIndex = static_cast<int>(i);
    }
    if (type == AVMEDIA_TYPE_AUDIO && input.audio.streamIndex < 0) input.audio.streamIndex = static_cast<int>(i);
  }
  if (input.video.streamIndex < 0 && input.audio.streamIndex < 0) {
    Fail(path + ": no video or audio stream to convert");
    return false;
  }

  for (Input::Decoder* decoder : {&input.video, &input.audio}) {
    if (decoder->streamIndex < 0) continue;
    AVStream* stream = format->streams[decoder->streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
      Fail(FormatArgument("%s: unsupported codec (id=%d) for input stream #0.%d", path.c_str(),
                          static_cast<int>(stream->codecpar->codec_id), decoder->streamIndex));
      return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
      Fail(path + ": " + av::ErrorText(AVERROR(ENOMEM)));
      return false;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = 0;  // as many as the machine has
    result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0) {
      Fail(FormatArgument("%s: error while opening decoder for input stream #0.%d: %s", path.c_str(),
                          decoder->streamIndex, av::ErrorText(result).c_str()));
      return false;
    }
    decoder->codec = std::move(context);
    decoder->timeBase = stream->time_base;
  }
  if (input.video.IsOpen()) {
    input.frameRate = av_guess_frame_rate(format, format->streams[input.video.streamIndex], nullptr);
  }
  if (const int64_t announced = AnnouncedDuration(*format); announced > 0) {
    input.sourceLength = av::ToReferenceTime(announced, AV_TIME_BASE_Q);
  }

  // -ss counts from the start of the file, which need not be time 0.
  const int64_t fileStart =
      format->start_time == AV_NOPTS_VALUE ? 0 : av::ToReferenceTime(format->start_time, AV_TIME_BASE_Q);
  input.rangeStart = fileStart;
  if (options_.startSeconds > 0) {
    input.rangeStart += static_cast<int64_t>(options_.startSeconds * kUnitsPerSecond + 0.5);
    // To the key frame at or before the start; the frames between it and
    // the start are decoded and dropped, so the cut is exact.
    const int64_t target = av::FromReferenceTime(input.rangeStart, AV_TIME_BASE_Q);
    result = avformat_seek_file(format, -1, INT64_MIN, target, target, 0);
    if (result < 0) {
      // Reading on from where the demuxer stands still gives an exact cut,
      // only slower.
      WriteError(FormatArgument("%s: could not seek to position %0.3f: %s", path.c_str(), options_.startSeconds,
                                av::ErrorText(result).c_str()));
    }
  }
  if (options_.durationSeconds >= 0) {
    input.rangeLength = static_cast<int64_t>(options_.durationSeconds * kUnitsPerSecond + 0.5);
  }
  for (Input::Decoder* decoder : {&input.video, &input.audio}) {
    if (!decoder->IsOpen()) continue;
    decoder->guard = std::make_unique<av::PacketTimeGuard>(decoder->timeBase,
                                                           av::FromReferenceTime(input.rangeStart, decoder->timeBase));
  }
  return true;
}

bool FfmpegRun::OpenOutput() {
  const Input& input = *input_;
  if (!options_.overwrite) {
    std::error_code error;
    if (std::filesystem::exists(options_.outputPath, error)) {
      Fail("File '" + options_.outputPath + "' already exists. Exiting.");
      return false;
    }
  }

  outside::SourceFormat source;
  source.hasVideo = input.video.IsOpen();
  source.hasAudio = input.audio.IsOpen();
  if (source.hasVideo) {
    source.width = input.video.codec->width;
    source.height = input.video.codec->height;
    if (input.frameRate.num > 0 && input.frameRate.den > 0) source.frameRate = av_q2d(input.frameRate);
  }
  if (source.hasAudio) {
    source.channels = input.audio.codec->ch_layout.nb_channels;
    source.sampleRate = input.audio.codec->sample_rate;
  }

  // The range is cut here; the output receives times counted from its start.
  outside::EncodeOptions outputOptions = options_;
  outputOptions.startSeconds = -1;
  outputOptions.durationSeconds = -1;

  output_ = std::make_unique<outside::MediaOutput>();
  std::string error;
  if (!output_->Open(outputOptions, source, error)) {
    // Nothing was created: the file is made only once the output is open.
    Fail(error.empty() ? options_.outputPath + ": cannot open the output" : error);
    output_.reset();
    return false;
  }
  outputOpened_ = true;
  return true;
}

void FfmpegRun::FfmpegTranscode() {
  runStartCpuMicros_ = UserCpuMicros();
  if (!OpenInput() || !OpenOutput()) return;
  Input& input = *input_;
  runStartMicros_ = av_gettime_relative();
  writer_ = std::make_unique<FrameWriter>(*output_);

  bool stopped = FfmpegStopSignal != 0;
  bool inputEnded = false;
  int readError = 0;
  while (!stopped && !failed_ && !RangeDone()) {
    const int read = av_read_frame(input.format.get(), input.packet.get());
    if (read < 0) {
      inputEnded = true;
      if (read != AVERROR_EOF) readError = read;
      break;
    }
    const int index = input.packet->stream_index;
    Input::Decoder* decoder = nullptr;
    if (index == input.video.streamIndex && !input.video.done) decoder = &input.video;
    if (index == input.audio.streamIndex && !input.audio.done) decoder = &input.audio;
    if (decoder) {
      decoder->guard->Push(*input.packet, [&](AVPacket& packet) {
        DecodePacket(index, &packet);
        return true;
      });
    }
    av_packet_unref(input.packet.get());

    FfmpegPrintReport(false);
    PumpMessages();
    if (FfmpegStopSignal != 0) stopped = true;
  }
  // The decoders hold back a few frames until told the input has ended.
  if (inputEnded && !stopped) {
    for (const Input::Decoder* decoder : {&input.video, &input.audio}) {
      if (failed_ || !decoder->IsOpen() || decoder->done) continue;
      const int index = decoder->streamIndex;
      decoder->guard->Flush([&](AVPacket& packet) {
        DecodePacket(index, &packet);
        return true;
      });
      if (!failed_ && !decoder->done) DecodePacket(index, nullptr);
    }
  }
  // A source that breaks off is an error: the job did not convert it.
  if (readError < 0) {
    Fail(FormatArgument("%s: error while reading: %s", options_.inputPath.c_str(), av::ErrorText(readError).c_str()));
  }

  {
    std::string error;
    bool failedVideo = false;
    if (!writer_->Finish(error, failedVideo)) {
      FailWithOutputError(error, failedVideo ? "cannot encode a picture" : "cannot encode sound");
    }
    writer_.reset();
  }
  FfmpegReachedSeconds =
      ReferenceTimeToSeconds(std::max<int64_t>({input.video.lastWrittenEnd, input.audio.lastWrittenEnd, 0}));
  std::string error;
  outputHadVideo_ = output_->HasVideo();
  if (!output_->Close(error)) FailWithOutputError(error, "cannot finish the output");
  if (!stopped && !failed_) JudgeFinishedOutput();
  FfmpegPrintReport(true);
  // A stopped run keeps what it finished; a failed one leaves nothing that
  // looks like a converted file.
  if (failed_ && !stopped) RemoveFailedOutput();
}

void FfmpegRun::ReportBenchmark() const {
  if (!options_.benchmark) return;
  std::printf("bench: utime=%0.3fs\n", static_cast<double>(UserCpuMicros() - runStartCpuMicros_) / 1e6);
  std::fflush(stdout);
}

void FfmpegRun::JudgeFinishedOutput() {
  const Input& input = *input_;
  const std::string& source = options_.inputPath;
  if (videoFramesEncoded_ == 0 && audioFramesEncoded_ == 0) {
    Fail(source + ": nothing to convert: no frame could be decoded in the chosen range");
    return;
  }
  if (input.video.IsOpen() && videoFramesEncoded_ == 0) {
    Fail(source + ": the output has no video: none of the source's pictures could be decoded in the chosen range");
    return;
  }
  if (input.audio.IsOpen() && audioFramesEncoded_ == 0) {
    Fail(source + ": the output has no sound: none of the source's sound could be decoded in the chosen range");
    return;
  }
  const double expected = ExpectedSeconds();
  const double reached = FfmpegReachedSeconds;
  if (expected > 0 && FallsWellShort(reached, expected)) Fail(source + ": " + ShortfallText(reached, expected));
}

double FfmpegRun::ExpectedSeconds() const {
  const Input& input = *input_;
  int64_t length = -1;
  if (input.sourceLength > 0) {
    const int64_t fileStart = input.format->start_time == AV_NOPTS_VALUE
                                  ? 0
                                  : av::ToReferenceTime(input.format->start_time, AV_TIME_BASE_Q);
    length = std::max<int64_t>(input.sourceLength - (input.rangeStart - fileStart), 0);
  }
  // A range that runs past the source's end asks for no more than the source.
  if (input.rangeLength >= 0) length = length < 0 ? input.rangeLength : std::min(length, input.rangeLength);
  return length > 0 ? ReferenceTimeToSeconds(length) : 0;
}

void FfmpegRun::RemoveFailedOutput() {
  if (!outputOpened_) return;
  std::error_code error;
  std::filesystem::remove(options_.outputPath, error);
}

bool FfmpegRun::RangeDone() const {
  const Input& input = *input_;
  return (!input.video.IsOpen() || input.video.done) && (!input.audio.IsOpen() || input.audio.done);
}

bool FfmpegRun::DecodePacket(int streamIndex, const AVPacket* packet) {
  Input& input = *input_;
  const bool isVideo = streamIndex == input.video.streamIndex;
  Input::Decoder& decoder = isVideo ? input.video : input.audio;
  const int sent = avcodec_send_packet(decoder.codec.get(), packet);
  if (sent < 0 && sent != AVERROR_EOF) {
    // A damaged packet costs its frames, not the run.
    WriteError(FormatArgument("Error while decoding stream #0.%d: %s", streamIndex, av::ErrorText(sent).c_str()));
    return true;
  }
  AVFrame* frame = input.frame.get();
  while (!decoder.done) {
    const int received = avcodec_receive_frame(decoder.codec.get(), frame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
    if (received < 0) {
      WriteError(FormatArgument("Error while decoding stream #0.%d: %s", streamIndex, av::ErrorText(received).c_str()));
      break;
    }
    const bool handled = isVideo ? HandleVideoFrame(frame) : HandleAudioFrame(frame);
    av_frame_unref(frame);
    if (!handled) return false;
  }
  return true;
}

bool FfmpegRun::HandleVideoFrame(AVFrame* frame) {
  Input& input = *input_;
  Input::Decoder& video = input.video;
  int64_t start = FrameStart(frame, video.timeBase);
  if (start == AV_NOPTS_VALUE) start = video.nextStart == AV_NOPTS_VALUE ? input.rangeStart : video.nextStart;
  int64_t duration = FrameDuration(frame, video.timeBase);
  if (duration <= 0 && input.frameRate.num > 0) {
    duration = av::ToReferenceTime(1, av_inv_q(input.frameRate));
  }
  video.nextStart = start + duration;

  const int64_t relative = start - input.rangeStart;
  if (input.rangeLength >= 0 && relative >= input.rangeLength) {
    video.PastEnd();
    return true;
  }
  video.framesPastEnd = 0;
  // Before the start (decoded only to reach it): not shown.
  if (relative < 0) return true;
  // Not later than the frame before it (a repeated or damaged time): not
  // shown either.
  if (relative <= video.lastWrittenStart) {
    ++picturesSkipped_;
    return true;
  }

  std::string error;
  bool failedVideo = true;
  if (!writer_->Push(true, *frame, relative, error, failedVideo)) {
    FailWithOutputError(error, failedVideo ? "cannot encode a picture" : "cannot encode sound");
    return false;
  }
  video.lastWrittenStart = relative;
  video.lastWrittenEnd = std::max(video.lastWrittenEnd, relative + duration);
  ++videoFramesEncoded_;
  return true;
}

bool FfmpegRun::HandleAudioFrame(AVFrame* frame) {
  Input& input = *input_;
  Input::Decoder& audio = input.audio;
  const int sampleRate = frame->sample_rate;
  const int samples = frame->nb_samples;
  if (sampleRate <= 0 || samples <= 0) return true;

  int64_t start = FrameStart(frame, audio.timeBase);
  if (start == AV_NOPTS_VALUE) start = audio.nextStart == AV_NOPTS_VALUE ? input.rangeStart : audio.nextStart;
  audio.nextStart = start + SamplesToHundredNanoseconds(samples, sampleRate);

  const int64_t relative = start - input.rangeStart;
  const int64_t relativeEnd = relative + SamplesToHundredNanoseconds(samples, sampleRate);
  if (input.rangeLength >= 0 && relative >= input.rangeLength) {
    audio.PastEnd();
    return true;
  }
  audio.framesPastEnd = 0;
  if (relativeEnd <= 0) return true;

  // The samples inside the range: a block that straddles its start or its
  // end is cut to the sample.
  int first = 0;
  if (relative < 0) first = static_cast<int>(std::min<int64_t>(av_rescale(-relative, sampleRate, kUnitsPerSecond), samples));
  int last = samples;
  if (input.rangeLength >= 0 && relativeEnd > input.rangeLength) {
    last = static_cast<int>(std::min<int64_t>(av_rescale(input.rangeLength - relative, sampleRate, kUnitsPerSecond), samples));
    audio.done = true;
  }
  const int count = last - first;
  if (count <= 0) return true;

  FramePtr slice;
  const AVFrame* block = frame;
  if (first > 0 || count < samples) {
    slice = SliceAudio(frame, first, count);
    if (!slice) {
      Fail(options_.inputPath + ": " + av::ErrorText(AVERROR(ENOMEM)));
      return false;
    }
    block = slice.get();
  }
  // Sound runs on without gaps or overlaps: a block that claims to start
  // inside the previous one follows it.
  int64_t blockStart = std::max<int64_t>(relative + SamplesToHundredNanoseconds(first, sampleRate), 0);
  blockStart = std::max(blockStart, audio.lastWrittenEnd);

  std::string error;
  bool failedVideo = false;
  if (!writer_->Push(false, *block, blockStart, error, failedVideo)) {
    FailWithOutputError(error, failedVideo ? "cannot encode a picture" : "cannot encode sound");
    return false;
  }
  audio.lastWrittenEnd = blockStart + SamplesToHundredNanoseconds(count, sampleRate);
  ++audioFramesEncoded_;
  return true;
}

void FfmpegRun::FfmpegPrintReport(bool isLastReport) {
  if (!outputOpened_ || !output_) return;
  const int64_t now = av_gettime_relative();
  if (!isLastReport) {
    if (options_.verbosity < 1) return;
    if (LastReportMicros < 0) {
      LastReportMicros = now;
      return;
    }
    if (now - LastReportMicros < kReportIntervalMicros) return;
  }
  LastReportMicros = now;

  std::unique_lock<std::mutex> outputLock;
  if (writer_) outputLock = writer_->LockOutput();
  int64_t bytes = output_->BytesWritten();
  if (isLastReport) {
    // Once the trailer is written the file itself is the exact count.
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(options_.outputPath, error);
    if (!error) bytes = static_cast<int64_t>(fileSize);
  }
  const double seconds = std::max(output_->EncodedSeconds(), 0.01);

  std::string line;
  if (output_->IsOpen() ? output_->HasVideo() : outputHadVideo_) {
    const double elapsed = static_cast<double>(now - runStartMicros_) / 1e6;
    const int fps = elapsed > 1 ? static_cast<int>(static_cast<double>(videoFramesEncoded_) / elapsed + 0.5) : 0;
    // The encoding core does not tell the quantizer; -1 says it is unknown.
    line += FormatArgument("frame=%5d fps=%3d q=%3.1f ", static_cast<int>(videoFramesEncoded_), fps, -1.0);
  }
  line += FormatArgument("size=%8.0fkB time=%0.1f bitrate=%6.1fkbits/s", static_cast<double>(bytes) / 1024.0,
                         seconds, static_cast<double>(bytes) * 8.0 / seconds / 1000.0);
  if (options_.verbosity > 1) {
    // The encoding core never repeats a picture to fill a gap: it leaves the
    // gap in the time stamps. It drops those that fall on one tick.
    const int64_t dropped = picturesSkipped_ + output_->PicturesDropped();
    line += FormatArgument(" dup=%d drop=%d", 0, static_cast<int>(dropped));
  }

  TranscodeProgress& record = FfmpegProgressRecord;
  const size_t length = std::min(line.size(), TranscodeProgress::kStatusTextBytes - 1);
  std::memcpy(record.statusText, line.data(), length);
  record.statusText[length] = '\0';
  record.timeSeconds = seconds;
  record.sizeKilobytes = bytes / 1024;
  if (FfmpegProgressCallback.function) FfmpegProgressCallback.function(&record, FfmpegProgressCallback.userValue);

  if (isLastReport) WriteClosingSummary();
  std::fflush(stderr);
}

void FfmpegRun::WriteClosingSummary() {
  std::error_code error;
  const auto fileSize = std::filesystem::file_size(options_.outputPath, error);
  const int64_t total = error ? output_->BytesWritten() : static_cast<int64_t>(fileSize);
  // The output counted what it handed the muxer: reading the file back would
  // only keep the job open longer.
  const int64_t video = output_->VideoPayloadBytes();
  const int64_t audio = output_->AudioPayloadBytes();
  const int64_t headers = output_->HeaderBytes();
  const int64_t raw = video + audio + headers;
  const double overhead = raw > 0 ? 100.0 * static_cast<double>(total - raw) / static_cast<double>(raw) : 0.0;
  std::fprintf(stderr, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%\n",
               static_cast<double>(video) / 1024.0, static_cast<double>(audio) / 1024.0,
               static_cast<double>(headers) / 1024.0, overhead);
}

int FfmpegRun::FfmpegCleanup() {
  if (output_ && output_->IsOpen()) {
    std::string error;
    if (!output_->Close(error)) Fail(error.empty() ? options_.outputPath + ": cannot finish the output" : error);
    if (failed_ && FfmpegStopSignal == 0) RemoveFailedOutput();
  }
  output_.reset();
  input_.reset();
  FfmpegFailureText = failure_;
  const int signal = FfmpegStopSignal;
  if (signal != 0) {
    std::fprintf(stderr, "Received signal %d: terminating.\n", signal);
    std::fflush(stderr);
    return kStopped;
  }
  std::fflush(stderr);
  return failed_ ? kFailed : 0;
}

int FfmpegMain(int argc, char** argv) {
  try {
    FfmpegRun run;
    run.FfmpegResetOptions();
    int result = 0;
    if (!run.ParseArguments(argc, argv, result)) {
      run.FfmpegCleanup();
      return result;
    }
    run.FfmpegTranscode();
    run.ReportBenchmark();
    return run.FfmpegCleanup();
  } catch (const std::exception& error) {
    // The run's objects are gone by now; the process goes on.
    FfmpegFailureText = std::string(kDefaultProgramName) + ": " + error.what();
    WriteError(FfmpegFailureText);
  } catch (...) {
    FfmpegFailureText = std::string(kDefaultProgramName) + ": the conversion failed";
    WriteError(FfmpegFailureText);
  }
  return FfmpegStopSignal != 0 ? FfmpegRun::kStopped : FfmpegRun::kFailed;
}

int InProcessFrontEnd::Run(int argc, char** argv) { return FfmpegMain(argc, argv); }
