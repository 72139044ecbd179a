/*
 * Decodes interleaved ADPCM audio to 16-bit PCM through libavcodec. BlockBytesOf works out the
 * interleave block size from the format block, and StartStreaming opens the decoder with that size
 * as its block alignment. Receive strips each sample to its payload, appends it to pending_ and
 * anchors the clock from the sample's time. DecodeBlocks sends whole blocks, and DeliverFrame
 * interleaves each decoded frame and passes it on at the clock time. The clock counts samples from
 * base_, so only a stamp that disagrees by more than kResyncUnits moves it.
 */
#include "platform/dshow/av/av_ps2_audio_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dshow/base/mpeg_payload.h"

namespace {

// A stamped sample this far from the running clock moves it.
constexpr REFERENCE_TIME kResyncUnits = kUnitsPerMillisecond;
// Whole blocks handed to libavcodec at once.
constexpr long kBlocksPerPacket = 16;

// MPEG pack and PES samples carry the ADPCM in their payload, and Receive strips them with
// AppendElementaryPayload.
bool TakesMajorType(const GUID& major) {
  return major == MEDIATYPE_Audio || major == MEDIATYPE_MPEG2_PES || major == MEDIATYPE_MPEG2_PACK;
}

const WAVEFORMATEX* WaveFormatOf(const CMediaType& mt) {
  if (!(mt.formattype == FORMAT_WaveFormatEx)) return nullptr;
  return mt.FormatAs<WAVEFORMATEX>();
}

}  // namespace

CPs2AudioDecoder::CPs2AudioDecoder(IUnknown* outer, HRESULT* hr) : CTransformFilter(CLSID_KitPs2AudioDecoder, outer) {
  frame_.reset(av_frame_alloc());
  if (hr) *hr = frame_ ? S_OK : E_OUTOFMEMORY;
}

CPs2AudioDecoder::~CPs2AudioDecoder() { Stop(); }

// Tries three sources in order: the 32-bit interleave after the header, then nBlockAlign, then a
// mono default. Example: stereo with an interleave of 2048 gives 4096 bytes, and mono with neither
// source gives 16.
long CPs2AudioDecoder::BlockBytesOf(const CMediaType& mt) {
  const WAVEFORMATEX* wfx = WaveFormatOf(mt);
  if (!wfx || wfx->nChannels == 0 || wfx->nChannels > kMaxChannels) return 0;
  const long channelFrame = static_cast<long>(kFrameBytes) * wfx->nChannels;
  // The PS2 format block: the interleave of one channel after the header.
  const std::size_t tail = std::min<std::size_t>(wfx->cbSize, mt.cbFormat - sizeof(WAVEFORMATEX));
  if (tail >= sizeof(std::uint32_t)) {
    std::uint32_t interleave = 0;
    std::memcpy(&interleave, mt.pbFormat + sizeof(WAVEFORMATEX), sizeof(interleave));
    // The interleave must be whole frames, and small enough that the block fits the 16-bit
    // alignment StartStreaming passes on. With 4 channels the limit is 16383 bytes per channel.
    if (interleave == 0 || interleave % kFrameBytes != 0 || interleave > kMaxBlockAlign / wfx->nChannels) return 0;
    return static_cast<long>(interleave) * wfx->nChannels;
  }
  // A stated block alignment must split into whole frames of every channel: stereo needs a
  // multiple of 32, and anything else is refused.
  if (wfx->nBlockAlign != 0)
    return wfx->nBlockAlign % channelFrame == 0 ? static_cast<long>(wfx->nBlockAlign) : 0;
  // Mono has one layout; several channels without an interleave have none.
  return wfx->nChannels == 1 ? channelFrame : 0;
}

bool CPs2AudioDecoder::InputFormat(int* channels, int* rate, long* blockBytes) const {
  // Every streaming call re-derives the layout from the connected input type rather than caching
  // it.
  const CMediaType& in = const_cast<CPs2AudioDecoder*>(this)->Input()->CurrentMediaType();
  const WAVEFORMATEX* wfx = WaveFormatOf(in);
  const long block = BlockBytesOf(in);
  if (!wfx || wfx->nSamplesPerSec == 0 || block == 0) return false;
  *channels = wfx->nChannels;
  *rate = static_cast<int>(wfx->nSamplesPerSec);
  *blockBytes = block;
  return true;
}

HRESULT CPs2AudioDecoder::CheckInputType(const CMediaType& mt) {
  if (!TakesMajorType(mt.majortype) || !(mt.subtype == MEDIASUBTYPE_PS2_ADPCM)) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = WaveFormatOf(mt);
  if (!wfx || wfx->nSamplesPerSec == 0 || BlockBytesOf(mt) == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CPs2AudioDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  int channels = 0, rate = 0;
  long block = 0;
  // A single PCM type is offered, and only while the input layout is valid.
  if (pos > 0 || !InputFormat(&channels, &rate, &block)) return VFW_S_NO_MORE_ITEMS;
  *mt = Pcm16MediaType(channels, rate);
  return S_OK;
}

HRESULT CPs2AudioDecoder::CheckTransform(const CMediaType&, const CMediaType& out) {
  int channels = 0, rate = 0;
  long block = 0;
  if (!InputFormat(&channels, &rate, &block)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The output must match the input's channel count and rate exactly; there is no resampling.
  if (!(out.majortype == MEDIATYPE_Audio) || !(out.subtype == MEDIASUBTYPE_PCM)) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = WaveFormatOf(out);
  if (!wfx || wfx->wBitsPerSample != 16 || wfx->nChannels != channels || static_cast<int>(wfx->nSamplesPerSec) != rate)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CPs2AudioDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // Asks for eight buffers, each large enough for the largest block DeliverPcmRun produces. The
  // properties suggested downstream are ignored.
  ALLOCATOR_PROPERTIES request{8, kMaxBlockBytes, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

HRESULT CPs2AudioDecoder::StartStreaming() {
  int channels = 0, rate = 0;
  long block = 0;
  if (!InputFormat(&channels, &rate, &block)) return VFW_E_TYPE_NOT_ACCEPTED;
  // libavcodec reads the interleave from the block alignment.
  CMediaType elementary(MEDIATYPE_Audio, MEDIASUBTYPE_PS2_ADPCM);
  // A fresh type is built so the block size BlockBytesOf found reaches the decoder as nBlockAlign,
  // whichever source it came from. An MPEG major type is also replaced by audio.
  elementary.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = static_cast<WORD>(MEDIASUBTYPE_PS2_ADPCM.Data1);
  wfx.nChannels = static_cast<WORD>(channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  wfx.nBlockAlign = static_cast<WORD>(block);
  wfx.wBitsPerSample = 4;
  if (!elementary.SetFormat(&wfx, sizeof(wfx))) return E_OUTOFMEMORY;
  if (!decoder_.Open(elementary)) return VFW_E_TYPE_NOT_ACCEPTED;
  // A new run starts with nothing gathered and no clock, and its first output is marked as a
  // break.
  pending_.clear();
  haveClock_ = false;
  discontinuity_ = true;
  return S_OK;
}

HRESULT CPs2AudioDecoder::StopStreaming() {
  decoder_.Close();
  pending_.clear();
  return S_OK;
}

void CPs2AudioDecoder::Flush() {
  decoder_.Flush();
  pending_.clear();
  haveClock_ = false;
  discontinuity_ = true;
}

HRESULT CPs2AudioDecoder::Receive(IMediaSample* sample) {
  int channels = 0, rate = 0;
  long block = 0;
  if (!InputFormat(&channels, &rate, &block)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The clock is dropped too, so the stamp of the sample after the break takes over.
  if (sample->IsDiscontinuity() == S_OK && !pending_.empty()) {
    // What was gathered belongs to before the break and cannot be finished.
    pending_.clear();
    haveClock_ = false;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const std::size_t before = pending_.size();
  if (!AppendElementaryPayload(Input()->CurrentMediaType().majortype, data, sample->GetActualDataLength(), &pending_))
    return S_OK;  // a damaged packet is skipped; the stream goes on
  REFERENCE_TIME start = 0, stop = 0;
  // Only a sample that added bytes can anchor the clock.
  if (SUCCEEDED(sample->GetTime(&start, &stop)) && pending_.size() > before) {
    // The stamp belongs to the sample's first byte; earlier bytes still
    // waiting to be decoded come just before it.
    const std::int64_t waitingSamples =
        static_cast<std::int64_t>(before) / (kFrameBytes * channels) * kFrameSamples;
    const REFERENCE_TIME stamped = start - waitingSamples * kUnitsPerSecond / rate;
    // A stamp within 1 ms of the running clock leaves it alone, so small jitter does not reset it.
    // A larger gap restarts the count from the stamp.
    if (!haveClock_ || std::llabs(stamped - Clock(rate)) > kResyncUnits) {
      base_ = stamped;
      decoded_ = 0;
    }
    haveClock_ = true;
  }
  return DecodeBlocks();
}

HRESULT CPs2AudioDecoder::EndOfStream() {
  HRESULT hr = DecodeBlocks();
  pending_.clear();  // a partial block cannot be decoded
  return hr;
}

HRESULT CPs2AudioDecoder::DecodeBlocks() {
  int channels = 0, rate = 0;
  long block = 0;
  if (!InputFormat(&channels, &rate, &block) || !decoder_.IsOpen()) return S_OK;
  std::size_t used = 0;
  // Up to 16 blocks go in one packet. Example: 40 pending blocks are sent as 16, 16 and 8, and
  // bytes short of one block stay in pending_ for the next sample.
  while (pending_.size() - used >= static_cast<std::size_t>(block)) {
    const long blocks = std::min<long>(kBlocksPerPacket, static_cast<long>((pending_.size() - used) / block));
    const int bytes = static_cast<int>(blocks * block);
    int r = decoder_.Send(pending_.data() + used, bytes, false, 0, true);
    used += static_cast<std::size_t>(bytes);
    if (r < 0 && r != AVERROR(EAGAIN)) continue;  // a bad packet: libavcodec has dropped it
    while (decoder_.Receive(frame_.get()) == 0) {
      HRESULT hr = DeliverFrame(frame_.get());
      av_frame_unref(frame_.get());
      // Only what was already sent is erased, so unsent whole blocks stay in pending_. The error
      // is then returned upstream.
      if (hr != S_OK) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
        return hr;
      }
    }
  }
  // Erasing once after the loop avoids shifting the vector for every batch.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  return S_OK;
}

// Time comes from the total sample count, so rounding does not pile up. Example: one 28-sample
// frame at 44100 Hz is 6349 units, but 1000 frames give 6349206, not 6349000.
REFERENCE_TIME CPs2AudioDecoder::Clock(int rate) const { return base_ + decoded_ * kUnitsPerSecond / rate; }

HRESULT CPs2AudioDecoder::DeliverFrame(const AVFrame* frame) {
  int channels = 0, rate = 0;
  long block = 0;
  if (!InputFormat(&channels, &rate, &block)) return S_OK;
  const int samples = frame->nb_samples;
  // An empty frame, or one with a different channel count from the input, is skipped without
  // error.
  if (samples <= 0 || frame->ch_layout.nb_channels != channels) return S_OK;
  interleaved_.resize(static_cast<std::size_t>(samples) * channels);
  // Planar output is interleaved sample by sample, while packed output is copied as it stands. Any
  // other sample format is an error.
  if (frame->format == AV_SAMPLE_FMT_S16P) {
    for (int c = 0; c < channels; ++c) {
      const auto* plane = reinterpret_cast<const std::int16_t*>(frame->extended_data[c]);
      for (int i = 0; i < samples; ++i) interleaved_[static_cast<std::size_t>(i) * channels + c] = plane[i];
    }
  } else if (frame->format == AV_SAMPLE_FMT_S16) {
    std::memcpy(interleaved_.data(), frame->extended_data[0], interleaved_.size() * sizeof(std::int16_t));
  } else {
    return E_UNEXPECTED;
  }
  // With no stamped sample yet, output starts at time zero.
  if (!haveClock_) {
    base_ = 0;
    decoded_ = 0;
    haveClock_ = true;
  }
  PcmRun run;
  run.samples = interleaved_.data();
  run.frames = samples;
  run.channels = channels;
  run.rate = rate;
  // The run's start is read before decoded_ grows, so it is the time of the frame's first sample.
  run.start = Clock(rate);
  decoded_ += samples;
  bool noNewType = false;
  return DeliverPcmRun(*this, run, discontinuity_, nullptr, noNewType);
}
