/*
 * Decodes Vorbis through Tremor. Open, or the first three Decode calls, feed the header packets to
 * Header, which sets up synthesis once all three are in. Later Decode calls hand one audio packet
 * to the library, and Output drains whatever PCM it has ready. Library owns the Tremor state and
 * clears it on destruction. Samples are scaled to 16 bits, and streams of three or more channels
 * are mixed to stereo with fixed gains before PcmTimeline stamps and emits them.
 */
#include "platform/dshow/decoders/tremor_decoder.h"

#include <tremor/ivorbiscodec.h>

#include <cstring>

namespace dshow {

namespace {

// Tremor's samples carry 24 fraction bits below full scale.
constexpr int kFractionShift = 9;

// Vorbis channel order per channel count (3 to 8): where each goes in stereo.
std::vector<ChannelGain> StereoGains(int channels) {
  // h is about 1 divided by the square root of 2, so a channel sent to both sides adds the same
  // power as one sent to a single side.
  constexpr float h = 0.7071f;
  const ChannelGain L{1, 0}, R{0, 1}, C{h, h}, SL{h, 0}, SR{0, h}, BC{0.5f, 0.5f}, LFE{0, 0};
  switch (channels) {
    case 3: return {L, C, R};
    case 4: return {L, R, SL, SR};
    case 5: return {L, C, R, SL, SR};
    case 6: return {L, C, R, SL, SR, LFE};
    case 7: return {L, C, R, SL, SR, BC, LFE};
    case 8: return {L, C, R, SL, SR, SL, SR, LFE};
    // Counts outside 3 to 8 send every channel at half gain to both sides.
    default: return std::vector<ChannelGain>(size_t(channels), ChannelGain{0.5f, 0.5f});
  }
}

}  // namespace

// synthesis guards the clears of dsp and block, which exist only after Header has run
// vorbis_synthesis_init and vorbis_block_init.
struct TremorDecoder::Library {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  bool synthesis = false;  // dsp and block are set up

  Library() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Library() {
    if (synthesis) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

bool SplitVorbisHeaders(const std::vector<uint8_t>& data, std::vector<std::vector<uint8_t>>& headers) {
  headers.clear();
  // The length-prefixed form is recognised by a first packet length of 30, read big-endian from
  // bytes 0 and 1.
  if (data.size() >= 6 && data[0] == 0 && data[1] == 30) {
    // Three packets, each after its big-endian 16-bit length.
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // at never passes data.size(), so these subtractions cannot wrap, and a truncated length or
      // packet is rejected.
      if (data.size() - at < 2) return false;
      const size_t length = (size_t(data[at]) << 8) | data[at + 1];
      at += 2;
      if (data.size() - at < length) return false;
      headers.emplace_back(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + length));
      at += length;
    }
    return true;
  }
  // Byte 0 holds the packet count minus one, so only 2, meaning three packets, is taken.
  if (data.size() < 3 || data[0] != 2) return false;
  // Xiph lacing: count - 1, the first two sizes as runs of 255 plus a rest, then the packets.
  size_t at = 1;
  size_t sizes[2] = {0, 0};
  for (size_t& size : sizes) {
    // A size is the sum of its bytes up to the first one below 255; for example 255, 255, 10 gives
    // 520.
    for (;;) {
      if (at >= data.size()) return false;
      const uint8_t piece = data[at++];
      size += piece;
      if (piece != 255) break;
    }
  }
  if (data.size() - at < sizes[0] + sizes[1]) return false;
  // The third packet has no stated size and takes every byte left after the first two.
  const size_t third = data.size() - at - sizes[0] - sizes[1];
  for (size_t length : {sizes[0], sizes[1], third}) {
    headers.emplace_back(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + length));
    at += length;
  }
  return true;
}

TremorDecoder::TremorDecoder() = default;
TremorDecoder::~TremorDecoder() = default;

bool TremorDecoder::Open(const AudioStreamInfo& info, std::string& error) {
  if (info.codec != AudioCodec::kVorbis) {
    error = std::string("Vorbis decoder cannot decode ") + AudioCodecName(info.codec);
    return false;
  }
  // A fresh Library drops any earlier headers and synthesis state, so Open can be called again on
  // the same decoder.
  library_ = std::make_unique<Library>();
  headers_ = 0;
  packetNumber_ = 0;
  timeline_ = PcmTimeline();
  // With no codec private data, Decode treats the first three packets as headers.
  if (info.codecPrivate.empty()) return true;  // headers arrive as packets
  std::vector<std::vector<uint8_t>> headers;
  if (!SplitVorbisHeaders(info.codecPrivate, headers)) {
    error = "Vorbis: the codec private data does not hold the three header packets";
    return false;
  }
  for (const std::vector<uint8_t>& header : headers) {
    if (!Header(header.data(), header.size(), error)) return false;
  }
  return true;
}

bool TremorDecoder::Header(const uint8_t* data, size_t size, std::string& error) {
  // Tremor reads through a non-const pointer; give it a copy.
  std::vector<uint8_t> copy(data, data + size);
  ogg_packet packet{};
  packet.packet = copy.data();
  packet.bytes = long(size);
  // Only the first header is flagged as the beginning of the stream, and headers are numbered 0 to
  // 2.
  packet.b_o_s = headers_ == 0;
  packet.granulepos = -1;
  packet.packetno = headers_;
  // On any bad header the Library is replaced and the count reset, so the next packet is taken as
  // header 1 again.
  if (size == 0 || vorbis_synthesis_headerin(&library_->info, &library_->comment, &packet) != 0) {
    error = "Vorbis: header packet " + std::to_string(headers_ + 1) + " is not valid";
    library_ = std::make_unique<Library>();
    headers_ = 0;
    return false;
  }
  if (++headers_ < 3) return true;
  if (library_->info.channels <= 0 || library_->info.rate <= 0 ||
      vorbis_synthesis_init(&library_->dsp, &library_->info) != 0) {
    error = "Vorbis: the stream's headers describe no playable sound";
    library_ = std::make_unique<Library>();
    headers_ = 0;
    return false;
  }
  vorbis_block_init(&library_->dsp, &library_->block);
  library_->synthesis = true;
  // Audio packets are numbered on from the three headers.
  packetNumber_ = 3;
  return true;
}

bool TremorDecoder::Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
                           std::string& error) {
  if (!library_) {
    error = "Vorbis: the decoder is not open";
    return false;
  }
  if (data == nullptr || size == 0) return true;
  if (headers_ < 3) return Header(data, size, error);
  // Header packets repeated in the stream (after codec private data) carry no sound.
  if (data[0] & 1) return true;
  std::vector<uint8_t> copy(data, data + size);
  ogg_packet packet{};
  packet.packet = copy.data();
  packet.bytes = long(size);
  packet.granulepos = -1;
  packet.packetno = packetNumber_++;
  // The stamp is set before decoding, so the samples this packet releases are timed from its
  // start.
  timeline_.Restamp(start100ns);
  if (vorbis_synthesis(&library_->block, &packet) != 0 ||
      vorbis_synthesis_blockin(&library_->dsp, &library_->block) != 0) {
    error = "Vorbis: a damaged packet could not be decoded";
    return false;
  }
  Output(out);
  return true;
}

void TremorDecoder::Output(std::vector<PcmBlock>& out) {
  const int channels = library_->info.channels;
  const int rate = int(library_->info.rate);
  ogg_int32_t** pcm = nullptr;
  int frames = 0;
  // pcmout reports the frames ready; vorbis_synthesis_read below marks them used, so the loop ends
  // when the library has nothing left.
  while ((frames = vorbis_synthesis_pcmout(&library_->dsp, &pcm)) > 0) {
    if (channels <= 2) {
      pcm_.resize(size_t(frames) * channels);
      for (int i = 0; i < frames; ++i) {
        // A full-scale sample of 1 << 24 shifts to 32768, which ClipToS16 limits to 32767.
        for (int c = 0; c < channels; ++c) pcm_[size_t(i) * channels + c] = ClipToS16(pcm[c][i] >> kFractionShift);
      }
      timeline_.Emit(pcm_.data(), size_t(frames), channels, rate, out);
    } else {
      wide_.resize(size_t(frames) * channels);
      for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) wide_[size_t(i) * channels + c] = pcm[c][i] >> kFractionShift;
      }
      MixToStereo(wide_.data(), size_t(frames), StereoGains(channels), pcm_);
      timeline_.Emit(pcm_.data(), size_t(frames), 2, rate, out);
    }
    vorbis_synthesis_read(&library_->dsp, frames);
  }
}

void TremorDecoder::Flush() {
  // restart keeps the parsed headers, so decoding resumes after a seek without them being sent
  // again.
  if (library_ && library_->synthesis) vorbis_synthesis_restart(&library_->dsp);
  timeline_.Reset();
}

// Every packet's sound is handed out as it is decoded; nothing waits.
void TremorDecoder::Drain(std::vector<PcmBlock>&) {}

}  // namespace dshow
