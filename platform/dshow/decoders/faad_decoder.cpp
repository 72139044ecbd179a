/*
 * Decodes AAC with FAAD2 in one of two modes, chosen by the codec private data. With none, the
 * stream is ADTS and goes through SyncFrameDecoder's byte-stream Decode, with FrameSize parsing
 * each ADTS header. With an AudioSpecificConfig, each Decode call is one raw access unit.
 * StartLibrary opens a fresh handle and, given a config, sets it up at once; otherwise DecodeFrame
 * sets it up from the first frame, and configured_ records whether that has happened. Output
 * passes mono and stereo straight to the timeline and mixes wider layouts down with MixToStereo.
 */
#include "platform/dshow/decoders/faad_decoder.h"

#include <neaacdec.h>


namespace dshow {

namespace {

NeAACDecHandle Handle(void* handle) { return static_cast<NeAACDecHandle>(handle); }

ChannelGain GainFor(unsigned char position) {
  // About -3 dB, so a center or surround channel split over two sides keeps roughly its power; LFE
  // is dropped and unknown positions go half to each side.
  constexpr float kHalf = 0.7071f;
  switch (position) {
    case FRONT_CHANNEL_LEFT: return {1, 0};
    case FRONT_CHANNEL_RIGHT: return {0, 1};
    case FRONT_CHANNEL_CENTER: return {kHalf, kHalf};
    case SIDE_CHANNEL_LEFT:
    case BACK_CHANNEL_LEFT: return {kHalf, 0};
    case SIDE_CHANNEL_RIGHT:
    case BACK_CHANNEL_RIGHT: return {0, kHalf};
    case BACK_CHANNEL_CENTER: return {0.5f, 0.5f};
    case LFE_CHANNEL: return {0, 0};
    default: return {0.5f, 0.5f};
  }
}

}  // namespace

FaadDecoder::~FaadDecoder() {
  if (handle_ != nullptr) NeAACDecClose(Handle(handle_));
}

bool FaadDecoder::StartLibrary(std::string& error) {
  if (handle_ != nullptr) NeAACDecClose(Handle(handle_));
  configured_ = false;
  handle_ = NeAACDecOpen();
  if (handle_ == nullptr) {
    error = "AAC: the decoder could not be created";
    return false;
  }
  NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(Handle(handle_));
  settings->outputFormat = FAAD_FMT_16BIT;
  settings->downMatrix = 1;  // 5.1 to stereo inside the library
  // Given to the library as its default rate when the container names one.
  if (containerRate_ > 0) settings->defSampleRate = static_cast<unsigned long>(containerRate_);
  NeAACDecSetConfiguration(Handle(handle_), settings);
  if (config_.empty()) return true;  // ADTS: set up from the first frame header
  std::vector<uint8_t> config(config_);
  // The library is told the unpadded size; the zeroed kPadding bytes only lie past it.
  config.resize(config_.size() + kPadding, 0);
  unsigned long rate = 0;
  unsigned char channels = 0;
  if (NeAACDecInit2(Handle(handle_), config.data(), static_cast<unsigned long>(config_.size()), &rate, &channels) <
      0) {
    error = "AAC: the stream configuration (AudioSpecificConfig) is not valid";
    return false;
  }
  configured_ = true;
  return true;
}

bool FaadDecoder::Open(const AudioStreamInfo& info, std::string& error) {
  if (info.codec != AudioCodec::kAac) {
    error = std::string("AAC decoder cannot decode ") + AudioCodecName(info.codec);
    return false;
  }
  ClearInput();
  timeline_ = PcmTimeline();
  config_ = info.codecPrivate;
  containerRate_ = info.sampleRate;
  return StartLibrary(error);
}

void FaadDecoder::ResetLibrary() {
  std::string ignored;
  StartLibrary(ignored);
}

bool FaadDecoder::Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
                         std::string& error) {
  // ADTS: any slicing of the byte stream is accepted, and the base class does the framing.
  if (config_.empty()) return SyncFrameDecoder::Decode(data, size, start100ns, out, error);
  // Raw access units: one per call, no framing of their own.
  if (data == nullptr || size == 0) return true;
  if (!configured_) {
    error = "AAC: the decoder has no valid stream configuration";
    return false;
  }
  // With kNoTime the count runs on from the previous unit.
  timeline_.Restamp(start100ns);
  packet_.assign(data, data + size);
  packet_.resize(size + kPadding, 0);
  if (!DecodeFrame(packet_.data(), size, out)) {
    error = "AAC: a damaged frame could not be decoded";
    return false;
  }
  return true;
}

size_t FaadDecoder::FrameSize(const uint8_t* h) {
  // ADTS: 12 sync bits, layer 0, a known sampling index, a length at least the header's.
  if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return 0;
  if (((h[2] >> 2) & 0x0F) > 12) return 0;
  // 13-bit frame length that includes the header. For example, bytes 3 to 5 of 0x00, 0x20, 0x00
  // give 0x20 << 3 = 256 bytes.
  const size_t length = (size_t(h[3] & 0x03) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
  // With protection_absent set there is no CRC and the header is 7 bytes; otherwise 2 CRC bytes
  // follow, making it 9.
  const size_t headerLength = (h[1] & 0x01) ? 7 : 9;
  return length > headerLength ? length : 0;
}

bool FaadDecoder::DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) {
  if (handle_ == nullptr) return false;
  if (!configured_) {
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (NeAACDecInit(Handle(handle_), frame, static_cast<unsigned long>(size), &rate, &channels) < 0) {
      // A set-up that failed late (an object type the library cannot
      // decode) keeps what it allocated, and the next try would overwrite
      // it: every damaged header would leak. A fresh handle frees it.
      std::string ignored;
      StartLibrary(ignored);
      return false;
    }
    configured_ = true;
  }
  NeAACDecFrameInfo info{};
  void* samples = NeAACDecDecode(Handle(handle_), &info, frame, static_cast<unsigned long>(size));
  // A frame that yields no samples but reports no error is not counted as damage.
  if (info.error != 0 || samples == nullptr) return info.error == 0;
  Output(samples, &info, out);
  return true;
}

void FaadDecoder::Output(const void* samples, const void* frameInfo, std::vector<PcmBlock>& out) {
  const auto& info = *static_cast<const NeAACDecFrameInfo*>(frameInfo);
  const int channels = info.channels;
  if (channels <= 0 || info.samplerate == 0 || info.samples == 0) return;
  // info.samples counts samples over all channels, so 2048 in stereo is 1024 frames.
  const size_t frames = info.samples / size_t(channels);
  const auto* pcm = static_cast<const int16_t*>(samples);
  if (channels <= 2) {
    timeline_.Emit(pcm, frames, channels, int(info.samplerate), out);
    return;
  }
  // Layouts the library's own matrix does not cover (more than 5.1).
  std::vector<ChannelGain> gains;
  for (int c = 0; c < channels; ++c) gains.push_back(GainFor(info.channel_position[c]));
  // Widened to 32 bits because MixToStereo takes int32 input; pcm_ receives the stereo result.
  wide_.assign(pcm, pcm + frames * size_t(channels));
  MixToStereo(wide_.data(), frames, gains, pcm_);
  timeline_.Emit(pcm_.data(), frames, 2, int(info.samplerate), out);
}

}  // namespace dshow
