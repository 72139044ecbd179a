#include "platform/outside/media_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include "platform/outside/audio_stream.h"
#include "platform/av/av_handles.h"
#include "platform/com/reference_time.h"
#include "platform/outside/output_plan.h"
#include "platform/outside/packet_sink.h"
#include "platform/outside/video_stream.h"

// The options' "-ss" and "-t" are the caller's business: the start times it
// hands in are already counted from the start of the encoded range.

namespace outside {
namespace {


// Until every stream has shown its first data the header cannot be written
// (the output's size, rates and channels may come from that data), so
// frames wait. A stream that has not shown up after this much of the other
// is left out of the file.
constexpr int64_t kMaxWaitSpan = 3 * kUnitsPerSecond;
constexpr size_t kMaxWaitBytes = size_t(256) << 20;

// Muxers that stamp packets in whole milliseconds and move the whole file
// later when a stream starts before zero (as a sound encoder's priming
// makes it). Moved by a fraction of a frame, the pictures' stamps round
// unevenly and readers that put them back on the frame clock find two on
// one tick; the sound is led in so that the move is by whole frames.
bool StampsInMilliseconds(const std::string& muxer) { return muxer == "flv"; }

// Without a rate from the options or the source, the rate is read from the
// gaps between the first pictures; the smallest of a few, as a dropped
// picture makes one gap twice as long.
constexpr int kRateIntervals = 4;

// Sound blocks handed to the sound thread and not yet encoded: enough to
// keep it busy while the pictures take their turn, few enough that a caller
// far ahead of the encoder waits.
constexpr size_t kMaxQueuedSoundBlocks = 64;

// The frame rate of pictures start times apart, snapped to the common rates
// when near one.
double RateFromInterval(int64_t interval) {
  const double rate = double(kUnitsPerSecond) / double(interval);
  static constexpr double kCommon[] = {8, 10, 12, 12.5, 15, 20, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50,
                                       60000.0 / 1001, 60};
  for (double common : kCommon) {
    if (std::abs(rate - common) <= common * 0.01) return common;
  }
  return std::clamp(rate, 1.0, 120.0);
}

av::FramePtr CopyFrame(const AVFrame& source) {
  av::FramePtr copy(av_frame_alloc());
  if (!copy) return nullptr;
  copy->format = source.format;
  copy->width = source.width;
  copy->height = source.height;
  copy->nb_samples = source.nb_samples;
  copy->sample_rate = source.sample_rate;
  if (av_channel_layout_copy(&copy->ch_layout, &source.ch_layout) < 0) return nullptr;
  if (av_frame_get_buffer(copy.get(), 0) < 0 || av_frame_copy(copy.get(), &source) < 0) return nullptr;
  return copy;
}

size_t FrameBytes(const AVFrame& frame) {
  size_t bytes = 0;
  for (const AVBufferRef* buffer : frame.buf) {
    if (buffer) bytes += buffer->size;
  }
  return bytes;
}

struct PendingFrame {
  bool video;
  av::FramePtr frame;
  int64_t start;
};

}  // namespace

// Once the header is out, sound is encoded on a thread of its own beside the
// caller's pictures: the two encoders share only the muxer, which takes one
// packet at a time. The caller still gives each stream's frames from one
// thread at a time.
struct MediaOutput::State : PacketSink {
  EncodeOptions options;
  SourceFormat source;
  OutputPlan plan;
  av::OutputFormatPtr format;
  bool headerWritten = false;
  // Held while the header is pending (the waiting frames and the streams'
  // set-up) and for the first failure.
  std::mutex stateMutex;
  std::string failure;  // the first write error; later writes report it again
  // Held around each packet handed to the muxer.
  std::mutex muxMutex;

  // The sound thread and what waits for it.
  std::thread soundThread;
  std::mutex soundMutex;
  std::condition_variable soundQueued;
  std::condition_variable soundSpace;
  std::deque<PendingFrame> soundQueue;
  bool soundClosing = false;
  // The sound's encoded end, seconds, for progress reports read while the
  // sound thread encodes.
  std::atomic<double> soundEndSeconds{0};
  // Payload bytes handed to the muxer, by kind.
  std::atomic<int64_t> videoPayload{0};
  std::atomic<int64_t> audioPayload{0};
  // The streams' global headers, once finished.
  int64_t headerBytes = 0;

  std::optional<VideoStream> video;
  std::optional<AudioStream> audio;

  // Before the header.
  std::deque<PendingFrame> pending;
  size_t pendingBytes = 0;
  int firstWidth = 0, firstHeight = 0;
  int firstChannels = 0, firstSampleRate = 0;
  int64_t lastVideoStart = -1, videoInterval = 0;
  int videoIntervals = 0;
  bool sawVideo = false, sawAudio = false;
  int64_t earliestStart = INT64_MAX, latestStart = INT64_MIN;

  std::atomic<int64_t> bytesWritten{0};
  double finishedSeconds = 0;  // the encoded time once the streams are gone
  int64_t finishedDropped = 0;  // pictures dropped, once the streams are gone
  int encoderFailedStream = -1;

  ~State() override { Discard(); }

  std::string Path() const { return options.outputPath; }

  bool WritePacket(AVPacket& packet, AVRational timeBase, int streamIndex, std::string& error) override {
    AVStream* stream = format->streams[streamIndex];
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    packet.stream_index = streamIndex;
    std::lock_guard<std::mutex> lock(muxMutex);
    const int size = packet.size;
    const int result = av_interleaved_write_frame(format.get(), &packet);
    if (result < 0) {
      error = "cannot write '" + Path() + "': ";
      if (result == AVERROR_PATCHWELCOME && plan.muxer == "rm") {
        // Only a picture too detailed even for the coarsest quantizer.
        error += "a picture coded to more than the 64 kB a RealMedia packet holds";
      } else {
        error += av::ErrorText(result);
      }
      return false;
    }
    (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? videoPayload : audioPayload) += size;
    if (format->pb) bytesWritten = std::max(bytesWritten.load(), avio_tell(format->pb));
    return true;
  }

  // Starts the sound thread once the sound stream is set up and the header
  // is out.
  void StartSoundThread() {
    if (!audio || soundThread.joinable()) return;
    soundClosing = false;
    soundThread = std::thread([this] { EncodeSound(); });
  }

  // Ends the sound thread: after what waits is encoded when finishing,
  // dropping it otherwise.
  void StopSoundThread(bool encodeWaiting) {
    if (!soundThread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(soundMutex);
      if (!encodeWaiting) soundQueue.clear();
      soundClosing = true;
    }
    soundQueued.notify_all();
    soundThread.join();
  }

  void EncodeSound() {
    for (;;) {
      PendingFrame item;
      {
        std::unique_lock<std::mutex> lock(soundMutex);
        soundQueued.wait(lock, [this] { return !soundQueue.empty() || soundClosing; });
        if (soundQueue.empty()) return;
        item = std::move(soundQueue.front());
        soundQueue.pop_front();
      }
      soundSpace.notify_one();
      std::string error;
      const bool encoded = audio->Encode(*item.frame, item.start, *this, error);
      soundEndSeconds = audio->EndSeconds();
      item.frame.reset();
      if (!encoded) {
        {
          std::lock_guard<std::mutex> lock(stateMutex);
          if (failure.empty()) failure = error;
        }
        std::lock_guard<std::mutex> lock(soundMutex);
        // What waits behind a failed block is never encoded.
        soundQueue.clear();
        soundClosing = true;
        soundSpace.notify_all();
        return;
      }
    }
  }

  // Hands a sound block to the sound thread, waiting while its queue is full.
  bool QueueSound(const AVFrame& frame, int64_t start, std::string& error) {
    // A new reference, or a copy when the caller's buffers are only borrowed.
    av::FramePtr kept(av_frame_clone(&frame));
    if (!kept) {
      error = "out of memory for a sound block";
      return false;
    }
    std::unique_lock<std::mutex> lock(soundMutex);
    soundSpace.wait(lock, [this] { return soundQueue.size() < kMaxQueuedSoundBlocks || soundClosing; });
    if (soundClosing) {
      lock.unlock();
      std::lock_guard<std::mutex> stateLock(stateMutex);
      error = failure.empty() ? "the sound stream is closed" : failure;
      return false;
    }
    soundQueue.push_back({false, std::move(kept), start});
    lock.unlock();
    soundQueued.notify_one();
    return true;
  }

  // Closes the file without finishing it and frees everything.
  void Discard() {
    StopSoundThread(false);
    format.reset();
    video.reset();
    audio.reset();
    pending.clear();
  }

  bool WantVideo() const { return plan.videoCodec != nullptr; }
  bool WantAudio() const { return plan.hasAudio; }

  bool VideoKnown() const {
    if (!sawVideo) return false;
    return options.frameRate > 0 || source.frameRate > 0 || videoIntervals >= kRateIntervals;
  }

  bool ReadyToStart() const { return (!WantVideo() || VideoKnown()) && (!WantAudio() || sawAudio); }

  bool WaitedTooLong() const {
    return pendingBytes > kMaxWaitBytes || (!pending.empty() && latestStart - earliestStart > kMaxWaitSpan);
  }

  // Sets up the streams that have shown data, writes the header and encodes
  // what waited.
  bool Start(std::string& error) {
    if (WantVideo() && sawVideo) {
      double rate = options.frameRate > 0 ? options.frameRate : source.frameRate;
      if (!(rate > 0)) rate = videoInterval > 0 ? RateFromInterval(videoInterval) : 25;
      video.emplace();
      const int index = static_cast<int>(format->nb_streams);
      if (!video->Open(*format, *plan.videoCodec, plan.muxer, options, firstWidth, firstHeight, rate, error)) {
        encoderFailedStream = index;
        return false;
      }
    }
    if (WantAudio() && sawAudio) {
      audio.emplace();
      const int index = static_cast<int>(format->nb_streams);
      if (!audio->Open(*format, plan.audioCodec, plan.muxer, options, firstChannels, firstSampleRate, error)) {
        encoderFailedStream = index;
        return false;
      }
      if (video && StampsInMilliseconds(plan.muxer)) audio->AlignStartTo(video->FrameRate());
    }
    const int result = avformat_write_header(format.get(), nullptr);
    if (result < 0) {
      error = "cannot write '" + Path() + "' as " + plan.muxer + ": " + av::ErrorText(result);
      return false;
    }
    headerWritten = true;
    while (!pending.empty()) {
      PendingFrame item = std::move(pending.front());
      pending.pop_front();
      if (!Encode(item.video, *item.frame, item.start, error)) return false;
    }
    pendingBytes = 0;
    StartSoundThread();
    return true;
  }

  // On the caller's thread: pictures, and sound before the header is out.
  bool Encode(bool isVideo, const AVFrame& frame, int64_t start, std::string& error) {
    if (isVideo) return video ? video->Encode(frame, start, *this, error) : true;
    if (!audio) return true;
    const bool encoded = audio->Encode(frame, start, *this, error);
    soundEndSeconds = audio->EndSeconds();
    return encoded;
  }

  bool Hold(bool isVideo, const AVFrame& frame, int64_t start, std::string& error) {
    if (isVideo && !sawVideo) {
      sawVideo = true;
      firstWidth = frame.width;
      firstHeight = frame.height;
    } else if (isVideo && start > lastVideoStart) {
      const int64_t interval = start - lastVideoStart;
      videoInterval = videoIntervals++ == 0 ? interval : std::min(videoInterval, interval);
    }
    if (isVideo) lastVideoStart = std::max(lastVideoStart, start);
    if (!isVideo && !sawAudio) {
      sawAudio = true;
      firstChannels = frame.ch_layout.nb_channels;
      firstSampleRate = frame.sample_rate;
    }
    av::FramePtr copy = CopyFrame(frame);
    if (!copy) {
      error = "out of memory for a waiting frame";
      return false;
    }
    pendingBytes += FrameBytes(*copy);
    earliestStart = std::min(earliestStart, start);
    latestStart = std::max(latestStart, start);
    pending.push_back({isVideo, std::move(copy), start});
    if (ReadyToStart() || WaitedTooLong()) return Start(error);
    return true;
  }

  bool Write(bool isVideo, const AVFrame& frame, int64_t start, std::string& error) {
    if (!format) {
      error = "no output is open";
      return false;
    }
    if (isVideo ? !WantVideo() : !WantAudio()) return true;
    std::unique_lock<std::mutex> lock(stateMutex);
    if (!failure.empty()) {
      error = failure;
      return false;
    }
    if (!headerWritten) {
      const bool held = Hold(isVideo, frame, start, error);
      if (!held) failure = error;
      return held;
    }
    lock.unlock();
    bool written;
    if (!isVideo) {
      written = audio ? QueueSound(frame, start, error) : true;
    } else {
      written = Encode(true, frame, start, error);
    }
    if (!written) {
      lock.lock();
      if (failure.empty()) failure = error;
      error = failure;
    }
    return written;
  }

  bool Finish(std::string& error) {
    StopSoundThread(true);
    if (!failure.empty()) {
      error = failure;
      return false;
    }
    if (!headerWritten) {
      if (pending.empty()) {
        error = "no pictures or sound arrived: '" + Path() + "' was not written";
        return false;
      }
      if (!Start(error)) return false;
      StopSoundThread(true);
    }
    if (video && !video->Flush(*this, error)) return false;
    if (audio && !audio->Flush(*this, error)) return false;
    if (audio) soundEndSeconds = audio->EndSeconds();
    const int result = av_write_trailer(format.get());
    if (result < 0) {
      error = "cannot finish '" + Path() + "': " + av::ErrorText(result);
      return false;
    }
    if (format->pb) bytesWritten = std::max(bytesWritten.load(), avio_tell(format->pb));
    for (unsigned i = 0; i < format->nb_streams; ++i) headerBytes += format->streams[i]->codecpar->extradata_size;
    return true;
  }
};

MediaOutput::MediaOutput() = default;
MediaOutput::~MediaOutput() {
  // An output dropped while open is still finished: a playable file beats a
  // truncated one.
  std::string ignored;
  Close(ignored);
}

bool MediaOutput::Open(const EncodeOptions& options, const SourceFormat& source, std::string& error) {
  if (IsOpen()) {
    error = "an output is already open: '" + state_->Path() + "'";
    return false;
  }
  state_.reset();
  if (options.outputPath.empty()) {
    error = "no output file was given";
    return false;
  }
  auto state = std::make_unique<State>();
  state->options = options;
  state->source = source;
  if (!PlanOutput(options, source, state->plan, error)) {
    error = "cannot encode '" + options.outputPath + "': " + error;
    return false;
  }
  std::error_code ignored;
  if (!options.overwrite && std::filesystem::exists(options.outputPath, ignored)) {
    error = "'" + options.outputPath + "' already exists and overwriting was not asked for";
    return false;
  }
  // Always through the file protocol: a path is never read as another
  // protocol ("name:..."), nor as an option when it begins with '-'.
  const std::string url = "file:" + options.outputPath;
  AVFormatContext* made = nullptr;
  int result = avformat_alloc_output_context2(&made, state->plan.format, nullptr, url.c_str());
  state->format.reset(made);
  if (result < 0 || !state->format) {
    error = "cannot set up '" + options.outputPath + "': " + av::ErrorText(result);
    return false;
  }
  result = avio_open(&state->format->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = "cannot create '" + options.outputPath + "': " + av::ErrorText(result);
    return false;
  }
  if (!options.title.empty()) av_dict_set(&state->format->metadata, "title", options.title.c_str(), 0);
  state_ = std::move(state);
  return true;
}

bool MediaOutput::IsOpen() const { return state_ && state_->format; }

bool MediaOutput::WriteVideoFrame(const AVFrame* frame, int64_t start, std::string& error) {
  if (!frame) {
    error = "no picture";
    return false;
  }
  if (!IsOpen()) {
    error = "no output is open";
    return false;
  }
  return state_->Write(true, *frame, start, error);
}

bool MediaOutput::WriteAudioFrame(const AVFrame* frame, int64_t start, std::string& error) {
  if (!frame) {
    error = "no sound block";
    return false;
  }
  if (!IsOpen()) {
    error = "no output is open";
    return false;
  }
  return state_->Write(false, *frame, start, error);
}

bool MediaOutput::WriteVideoYuv420(const uint8_t* data, int size, int width, int height, int64_t start,
                                   std::string& error) {
  if (!data || width <= 0 || height <= 0) {
    error = "a picture without data or size";
    return false;
  }
  const int needed = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1);
  if (needed < 0 || size < needed) {
    error = "a picture of " + std::to_string(size) + " bytes is too small for " + std::to_string(width) + "x" +
            std::to_string(height) + " (" + std::to_string(needed) + " bytes)";
    return false;
  }
  av::FramePtr frame(av_frame_alloc());
  if (!frame) {
    error = "out of memory for a picture";
    return false;
  }
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  // The caller's planes are only read; they stay valid for this call.
  av_image_fill_arrays(frame->data, frame->linesize, data, AV_PIX_FMT_YUV420P, width, height, 1);
  return WriteVideoFrame(frame.get(), start, error);
}

bool MediaOutput::WriteAudioPcm16(const uint8_t* data, int size, int channels, int sampleRate, int64_t start,
                                  std::string& error) {
  if (!data || channels <= 0 || channels > 64 || sampleRate <= 0) {
    error = "a sound block without data, channels or sample rate";
    return false;
  }
  const int samples = size / (2 * channels);
  if (samples <= 0) return true;
  av::FramePtr frame(av_frame_alloc());
  if (!frame) {
    error = "out of memory for a sound block";
    return false;
  }
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = sampleRate;
  frame->nb_samples = samples;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->data[0] = const_cast<uint8_t*>(data);
  frame->extended_data = frame->data;
  frame->linesize[0] = samples * 2 * channels;
  return WriteAudioFrame(frame.get(), start, error);
}

bool MediaOutput::Close(std::string& error) {
  if (!IsOpen()) return true;
  const bool finished = state_->Finish(error);
  int result = 0;
  if (state_->format->pb) result = avio_closep(&state_->format->pb);
  const bool wroteNothing = !state_->headerWritten;
  const std::string path = state_->Path();
  state_->finishedSeconds = EncodedSeconds();
  state_->finishedDropped = PicturesDropped();
  state_->Discard();
  if (wroteNothing) {
    // The file was made at Open and holds nothing; no empty file is left behind.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  if (finished && result < 0) {
    error = "cannot finish '" + path + "': " + av::ErrorText(result);
    return false;
  }
  return finished;
}

bool MediaOutput::HasVideo() const {
  if (!IsOpen()) return false;
  return state_->headerWritten ? state_->video.has_value() : state_->WantVideo();
}

bool MediaOutput::HasAudio() const {
  if (!IsOpen()) return false;
  return state_->headerWritten ? state_->audio.has_value() : state_->WantAudio();
}

int64_t MediaOutput::PicturesDropped() const {
  if (!state_) return 0;
  return state_->video ? state_->video->Dropped() : state_->finishedDropped;
}

int MediaOutput::EncoderFailedStream() const { return state_ ? state_->encoderFailedStream : -1; }

int64_t MediaOutput::BytesWritten() const { return state_ ? state_->bytesWritten.load() : 0; }

int64_t MediaOutput::VideoPayloadBytes() const { return state_ ? state_->videoPayload.load() : 0; }

int64_t MediaOutput::AudioPayloadBytes() const { return state_ ? state_->audioPayload.load() : 0; }

int64_t MediaOutput::HeaderBytes() const { return state_ ? state_->headerBytes : 0; }

double MediaOutput::EncodedSeconds() const {
  if (!state_) return 0;
  if (!state_->format) return state_->finishedSeconds;
  std::optional<double> seconds;
  if (state_->video) seconds = state_->video->EndSeconds();
  if (state_->audio) seconds = std::min(seconds.value_or(1e300), state_->soundEndSeconds.load());
  return seconds.value_or(0);
}

}  // namespace outside
