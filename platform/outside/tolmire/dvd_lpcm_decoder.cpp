#include "platform/outside/tolmire/dvd_lpcm_decoder.h"

#include <algorithm>

namespace tolmire {

bool DvdLpcmDecoder::Open(const dshow::AudioStreamInfo&, std::string&) {
  Flush();
  haveFormat_ = false;
  return true;
}

std::size_t DvdLpcmDecoder::GroupBytes(const DvdLpcmFormat& format) {
  return std::size_t(format.channels) * 2 * std::size_t(format.bitsPerSample) / 8;
}

bool DvdLpcmDecoder::Decode(const std::uint8_t* data, std::size_t size, std::int64_t start100ns,
                            std::vector<dshow::PcmBlock>& out, std::string& error) {
  std::optional<DvdLpcmFormat> format = ParseDvdLpcmHeader(data, size);
  if (!format) {
    error = "LPCM: a piece without a valid header";
    return false;
  }
  const bool changed = !haveFormat_ || format->bitsPerSample != format_.bitsPerSample ||
                       format->sampleRate != format_.sampleRate || format->channels != format_.channels;
  if (changed) pending_.clear();  // half a group of another format is noise
  format_ = *format;
  haveFormat_ = true;
  // The stamp is for the first whole group of this piece.
  if (pending_.empty()) timeline_.Restamp(start100ns);

  pending_.insert(pending_.end(), data + kDvdLpcmHeaderSize, data + size);
  const std::size_t group = GroupBytes(format_);
  const std::size_t groups = pending_.size() / group;
  if (groups == 0) return true;

  const int channels = format_.channels;
  const int outChannels = std::min(channels, 2);
  pcm_.resize(groups * 2 * std::size_t(outChannels));
  std::size_t write = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    // Each group begins with the top 16 bits of its 2 x channels samples,
    // in order; 20- and 24-bit streams put the low bits after them.
    const std::uint8_t* p = pending_.data() + g * group;
    for (int s = 0; s < 2; ++s) {
      for (int c = 0; c < outChannels; ++c) {
        const std::uint8_t* sample = p + (std::size_t(s) * channels + c) * 2;
        pcm_[write++] = std::int16_t((sample[0] << 8) | sample[1]);
      }
    }
  }
  timeline_.Emit(pcm_.data(), groups * 2, outChannels, format_.sampleRate, out);
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(groups * group));
  return true;
}

void DvdLpcmDecoder::Flush() {
  pending_.clear();
  timeline_.Reset();
}

void DvdLpcmDecoder::Drain(std::vector<dshow::PcmBlock>&) { pending_.clear(); }

}  // namespace tolmire
