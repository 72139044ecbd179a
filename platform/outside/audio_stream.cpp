/*
 * Builds and feeds one output sound stream. Open picks the rate, layout, sample format and bit
 * rate, opens either a libavcodec encoder or the AMR-NB encoder, and configures the converter to
 * that format. Encode places the first block by its start time, optionally leads in silence,
 * pushes blocks into the converter and encodes every whole frame queued. Flush drains the
 * converter, encodes the remainder (padded with silence when the encoder needs whole frames) and
 * then sends the end-of-stream frame. Packet times are counted in samples through nextPts_, so
 * frames follow each other without gaps, and AlignStartTo only matters before the first Encode.
 */
#include "platform/outside/audio_stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "platform/av/av_time.h"
#include "platform/outside/coded_side_data.h"
#include "platform/outside/encoder_limits.h"

namespace outside {
namespace {

// Frame size fed to encoders that take any size (PCM, Vorbis's wrapper...).
constexpr int kAnyFrameSize = 1024;

// The rates tried, in order, below one an encoder refused.
std::vector<int64_t> LowerBitRates(int64_t refused) {
  // Kept in descending order and only strictly below the refused rate, so 128000 yields 112000,
  // 96000 ... 24000, while a refused rate of 24000 or less yields none.
  static constexpr int64_t kSteps[] = {320'000, 256'000, 224'000, 192'000, 160'000, 128'000, 112'000, 96'000,
                                       80'000,  64'000,  56'000,  48'000,  40'000,  32'000,  24'000};
  std::vector<int64_t> lower;
  for (int64_t step : kSteps) {
    if (step < refused) lower.push_back(step);
  }
  return lower;
}

}  // namespace

// Channels and rate fall back from the options to the source, then to stereo at 44100 Hz. A null
// codec selects AMR-NB, whose stream parameters are filled by hand; otherwise the opened encoder
// describes the stream. The converter is configured last, to the format the encoder takes.
bool AudioStream::Open(AVFormatContext& output, const AVCodec* codec, const std::string& muxer,
                       const EncodeOptions& options, int sourceChannels, int sourceRate, std::string& error) {
  const int wantedChannels = options.channels > 0 ? options.channels : sourceChannels > 0 ? sourceChannels : 2;
  const int wantedRate = options.sampleRate > 0 ? options.sampleRate : sourceRate > 0 ? sourceRate : 44100;
  AVStream* stream = avformat_new_stream(&output, nullptr);
  // packet_ is allocated when the object is built; its failure is reported here together with a
  // failed stream.
  if (!stream || !packet_) {
    error = "out of memory for the sound stream";
    return false;
  }
  streamIndex_ = stream->index;
  useAmr_ = codec == nullptr;

  AVChannelLayout layout{};
  AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
  int sampleRate = 0;
  if (useAmr_) {
    // AMR-NB is narrow-band speech: 8 kHz mono whatever the profile says.
    if (!amr_.Open(options.audioBitRate, error)) return false;
    av_channel_layout_default(&layout, 1);
    sampleRate = AmrNbEncoder::kSampleRate;
    frameSize_ = AmrNbEncoder::kFrameSamples;
    padLastFrame_ = true;
    timeBase_ = AVRational{1, sampleRate};
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = AV_CODEC_ID_AMR_NB;
    parameters.sample_rate = sampleRate;
    parameters.frame_size = frameSize_;
    parameters.bit_rate = amr_.BitRate();
    av_channel_layout_copy(&parameters.ch_layout, &layout);
  } else {
    sampleRate = ChooseSampleRate(*codec, wantedRate, muxer);
    ChooseChannelLayout(*codec, wantedChannels, layout);
    sampleFormat = ChooseSampleFormat(*codec);
    const int64_t bitRate = ChooseAudioBitRate(*codec, options.audioBitRate, sampleRate);
    const bool globalHeader = output.oformat->flags & AVFMT_GLOBALHEADER;
    int result = OpenEncoder(*codec, sampleRate, sampleFormat, layout, bitRate, globalHeader);
    // Some encoders (libvorbis) take only part of the rates a profile offers
    // for a sample rate and channel count: the nearest lower rate they take.
    for (int64_t lower : LowerBitRates(bitRate)) {
      if (result >= 0 || result == AVERROR(ENOMEM)) break;
      result = OpenEncoder(*codec, sampleRate, sampleFormat, layout, lower, globalHeader);
    }
    if (result < 0) {
      error = std::string("cannot open the ") + codec->name + " encoder for " + std::to_string(sampleRate) +
              " Hz, " + std::to_string(layout.nb_channels) + " channels" +
              (bitRate > 0 ? ", " + std::to_string(bitRate / 1000) + " kbit/s" : std::string()) + ": " +
              av::ErrorText(result);
      av_channel_layout_uninit(&layout);
      return false;
    }
    AVCodecContext& encoder = *encoder_;
    // Encoders without a fixed frame size get 1024-sample frames; a fixed-size encoder without the
    // small-last-frame capability must get its final frame padded to full size.
    const bool anySize = encoder.frame_size <= 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    frameSize_ = anySize ? kAnyFrameSize : encoder.frame_size;
    padLastFrame_ = !anySize && !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    // Packet times are expressed in the encoder's time base as it stands after opening.
    timeBase_ = encoder.time_base;
    if (avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) {
      av_channel_layout_uninit(&layout);
      error = "cannot describe the sound stream";
      return false;
    }
    CopyCodedSideData(encoder, *stream);
  }
  stream->time_base = timeBase_;
  // The converter outputs exactly the encoder's sample format, layout and rate; the local layout
  // copy is freed whatever the result.
  const bool configured = converter_.Configure(sampleFormat, layout, sampleRate, options.volume, error);
  av_channel_layout_uninit(&layout);
  return configured;
}

int AudioStream::OpenEncoder(const AVCodec& codec, int sampleRate, AVSampleFormat sampleFormat,
                             const AVChannelLayout& layout, int64_t bitRate, bool globalHeader) {
  // A context that failed to open is not opened again: each try has its own.
  encoder_.reset(avcodec_alloc_context3(&codec));
  if (!encoder_) return AVERROR(ENOMEM);
  AVCodecContext& encoder = *encoder_;
  encoder.sample_rate = sampleRate;
  encoder.sample_fmt = sampleFormat;
  if (av_channel_layout_copy(&encoder.ch_layout, &layout) < 0) return AVERROR(ENOMEM);
  encoder.time_base = AVRational{1, sampleRate};
  // A bit rate of 0 leaves the encoder's own default.
  if (bitRate > 0) encoder.bit_rate = bitRate;
  if (globalHeader) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(&encoder, &codec, nullptr);
  // Freeing the context leaves encoder_ empty, which Encode and Flush treat as a stream that is
  // not open.
  if (result < 0) encoder_.reset();
  return result;
}

bool AudioStream::Drain(PacketSink& sink, std::string& error) {
  for (;;) {
    // Pulls every packet the encoder has ready; EAGAIN (wants more input) and EOF (fully flushed)
    // both end the loop successfully. packet_ is unreferenced after each write so it can be
    // reused.
    const int result = avcodec_receive_packet(encoder_.get(), packet_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      error = "sound encoding failed: " + av::ErrorText(result);
      return false;
    }
    const bool written = sink.WritePacket(*packet_, timeBase_, streamIndex_, error);
    av_packet_unref(packet_.get());
    if (!written) return false;
  }
}

bool AudioStream::EncodeAmrFrame(const AVFrame& frame, PacketSink& sink, std::string& error) {
  // The frame is encoded into a buffer sized for the 12.2 kbit/s mode and copied into a new
  // packet; each AMR packet is a key frame lasting 160 samples, timed by the frame's pts in the
  // 1/8000 base.
  uint8_t bytes[AmrNbEncoder::kMaxFrameBytes];
  const int size = amr_.Encode(reinterpret_cast<const int16_t*>(frame.data[0]), bytes);
  if (size <= 0) {
    error = "AMR-NB encoding failed";
    return false;
  }
  if (av_new_packet(packet_.get(), size) < 0) {
    error = "out of memory for a sound packet";
    return false;
  }
  std::copy(bytes, bytes + size, packet_->data);
  packet_->pts = packet_->dts = frame.pts;
  packet_->duration = AmrNbEncoder::kFrameSamples;
  packet_->flags |= AV_PKT_FLAG_KEY;
  const bool written = sink.WritePacket(*packet_, timeBase_, streamIndex_, error);
  av_packet_unref(packet_.get());
  return written;
}

bool AudioStream::EncodeFrame(AVFrame* frame, PacketSink& sink, std::string& error) {
  // The null flush frame needs no work on the AMR-NB path. For libavcodec, AVERROR_EOF on the
  // flush frame means the encoder was already flushed and is not treated as an error.
  if (useAmr_) return frame ? EncodeAmrFrame(*frame, sink, error) : true;
  const int result = avcodec_send_frame(encoder_.get(), frame);
  if (result < 0 && !(frame == nullptr && result == AVERROR_EOF)) {
    error = "sound encoding failed: " + av::ErrorText(result);
    return false;
  }
  return Drain(sink, error);
}

bool AudioStream::EncodeQueued(bool final, PacketSink& sink, std::string& error) {
  // Encodes whole frames while enough samples are queued; with final set, the shorter remainder
  // too. Each frame's pts is the running sample count, e.g. with 1024-sample frames a frame at
  // 2048 is followed by one at 3072.
  while (converter_.Queued() >= frameSize_ || (final && converter_.Queued() > 0)) {
    av::FramePtr frame = converter_.Pop(frameSize_);
    if (!frame) {
      error = "out of memory for a sound frame";
      return false;
    }
    if (frame->nb_samples < frameSize_ && padLastFrame_) {
      // The last frame of an encoder that only takes whole frames: fill it
      // up with silence.
      av::FramePtr whole(av_frame_alloc());
      if (!whole) {
        error = "out of memory for a sound frame";
        return false;
      }
      whole->nb_samples = frameSize_;
      whole->format = frame->format;
      whole->sample_rate = frame->sample_rate;
      av_channel_layout_copy(&whole->ch_layout, &frame->ch_layout);
      if (av_frame_get_buffer(whole.get(), 0) < 0) {
        error = "out of memory for a sound frame";
        return false;
      }
      const auto format = static_cast<AVSampleFormat>(frame->format);
      const int channels = frame->ch_layout.nb_channels;
      // The real samples are copied and the rest silenced, e.g. a 100-sample remainder of a
      // 160-sample AMR frame gets 60 silent samples.
      av_samples_copy(whole->extended_data, frame->extended_data, 0, 0, frame->nb_samples, channels, format);
      av_samples_set_silence(whole->extended_data, frame->nb_samples, frameSize_ - frame->nb_samples, channels,
                             format);
      frame = std::move(whole);
    }
    frame->pts = nextPts_;
    // nextPts_ advances by the padded count, so endPts_ includes any silence added here.
    nextPts_ += frame->nb_samples;
    endPts_ = nextPts_;
    if (!EncodeFrame(frame.get(), sink, error)) return false;
  }
  return true;
}

bool AudioStream::LeadIn(std::string& error) {
  // Without a clock to align to, nothing is led in.
  if (alignTo_.num <= 0 || alignTo_.den <= 0) return true;
  // Ticks of the clock in the stream's time base, and where the first
  // packet would start without a lead-in.
  const double tick = av_q2d(av_inv_q(alignTo_)) / av_q2d(timeBase_);
  // The encoder's initial padding puts its first packet that many samples early; past is how far
  // that start lies after the previous tick, wrapped into [0, tick). Example: 48000 Hz with a 25/1
  // clock gives tick 1920; nextPts_ 0 and priming 1024 give fmod -1024, plus 1920 = 896 samples of
  // silence, nextPts_ becomes -896 and the first packet starts at -1920, on a tick.
  const int64_t priming = encoder_ ? std::max(encoder_->initial_padding, 0) : 0;
  double past = std::fmod(double(nextPts_ - priming), tick);
  if (past < 0) past += tick;
  const auto silence = int64_t(std::llround(past));
  // No silence is needed when already on a tick, or when rounding puts it a whole tick away.
  if (silence <= 0 || silence >= std::llround(tick)) return true;
  if (!converter_.PushSilence(int(silence), error)) return false;
  // The silence goes ahead of the first block, and moving nextPts_ back by its length keeps the
  // real sound at its start time.
  nextPts_ -= silence;
  return true;
}

bool AudioStream::Encode(const AVFrame& block, int64_t start, PacketSink& sink, std::string& error) {
  if (!encoder_ && !useAmr_) {
    error = "the sound stream is not open";
    return false;
  }
  if (!started_) {
    // Only the first block's start counts: it is clamped to 0 and rescaled from the reference base
    // to samples, rounding to nearest.
    nextPts_ = av_rescale_q_rnd(std::max<int64_t>(start, 0), av::kReferenceTimeBase, timeBase_,
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    started_ = true;
    if (!LeadIn(error)) return false;
  }
  if (!converter_.Push(block, error)) return false;
  return EncodeQueued(false, sink, error);
}

bool AudioStream::Flush(PacketSink& sink, std::string& error) {
  // Flushing a stream that never opened succeeds without doing anything.
  if (!encoder_ && !useAmr_) return true;
  // Drains the converter, encodes everything queued including a short or padded last frame, then
  // sends the null frame that flushes the encoder.
  if (!converter_.Drain(error)) return false;
  if (!EncodeQueued(true, sink, error)) return false;
  return EncodeFrame(nullptr, sink, error);
}

// End time in seconds of the last sample sent, padding included.
double AudioStream::EndSeconds() const { return double(endPts_) * av_q2d(timeBase_); }

}  // namespace outside
