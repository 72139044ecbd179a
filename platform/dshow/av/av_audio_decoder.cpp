/*
 * A DirectShow transform filter that decodes compressed audio through AvDecoderContext and
 * converts each decoded frame with libswresample. The output is interleaved 16-bit PCM at the
 * input's rate and channel count, capped at 8 channels. Receive sends a sample to the decoder and
 * drains every ready frame through a resampler, which is rebuilt whenever the frame's format
 * changes, and then through DeliverPcmRun. A running clock, next_, carries each block's end time
 * to the next block; StartStreaming and Flush reset it and mark a discontinuity.
 */
#include "platform/dshow/av/av_audio_decoder.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

CAvAudioDecoder::CAvAudioDecoder(IUnknown* outer, HRESULT* hr) : CTransformFilter(CLSID_AvAudioDecoder, outer) {
  frame_.reset(av_frame_alloc());
  if (hr) *hr = frame_ ? S_OK : E_OUTOFMEMORY;
}

CAvAudioDecoder::~CAvAudioDecoder() { Stop(); }

// False without a WAVEFORMATEX or with zero channels or rate; callers then offer no type and
// convert nothing.
bool CAvAudioDecoder::InputFormat(int* channels, int* rate) const {
  const CMediaType& in = const_cast<CAvAudioDecoder*>(this)->Input()->CurrentMediaType();
  const WAVEFORMATEX* wfx = in.formattype == FORMAT_WaveFormatEx ? in.FormatAs<WAVEFORMATEX>() : nullptr;
  if (!wfx || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0) return false;
  *channels = std::min<int>(wfx->nChannels, 8);
  *rate = static_cast<int>(wfx->nSamplesPerSec);
  return true;
}

HRESULT CAvAudioDecoder::CheckInputType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.formattype == FORMAT_WaveFormatEx)) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  if (!wfx || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return AvDecoderContext::CanDecode(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAvAudioDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  int channels = 0, rate = 0;
  // Only one output type is offered: PCM16 matching the input, and only once an input format is
  // known.
  if (pos > 0 || !InputFormat(&channels, &rate)) return VFW_S_NO_MORE_ITEMS;
  *mt = Pcm16MediaType(channels, rate);
  return S_OK;
}

HRESULT CAvAudioDecoder::CheckTransform(const CMediaType&, const CMediaType& out) {
  int channels = 0, rate = 0;
  if (!InputFormat(&channels, &rate)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!(out.majortype == MEDIATYPE_Audio) || !(out.subtype == MEDIASUBTYPE_PCM) ||
      !(out.formattype == FORMAT_WaveFormatEx))
    return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = out.FormatAs<WAVEFORMATEX>();
  if (!wfx || wfx->wBitsPerSample != 16 || wfx->nChannels != channels || static_cast<int>(wfx->nSamplesPerSec) != rate)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAvAudioDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // Eight buffers of kMaxBlockBytes each, alignment 1; the downstream request is not consulted.
  ALLOCATOR_PROPERTIES request{8, kMaxBlockBytes, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

HRESULT CAvAudioDecoder::StartStreaming() {
  haveNext_ = false;
  discontinuity_ = true;
  return decoder_.Open(Input()->CurrentMediaType()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAvAudioDecoder::StopStreaming() {
  decoder_.Close();
  return S_OK;
}

void CAvAudioDecoder::Flush() {
  decoder_.Flush();
  haveNext_ = false;
  discontinuity_ = true;
}

HRESULT CAvAudioDecoder::Receive(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  int r = decoder_.Send(data, sample->GetActualDataLength(), timed, start, true);
  // EAGAIN means the decoder must hand out frames first: drain them, then send the same bytes
  // again.
  if (r == AVERROR(EAGAIN)) {
    HRESULT hr = DrainFrames();
    if (hr != S_OK) return hr;
    decoder_.Send(data, sample->GetActualDataLength(), timed, start, true);
  }
  return DrainFrames();
}

HRESULT CAvAudioDecoder::EndOfStream() {
  decoder_.SendEndOfStream();
  DrainFrames();
  decoder_.Flush();
  return S_OK;
}

HRESULT CAvAudioDecoder::DrainFrames() {
  for (;;) {
    // Any negative result, including EAGAIN when no frame is ready, ends the drain with S_OK; a
    // delivery failure stops it and is returned.
    if (decoder_.Receive(frame_.get()) < 0) return S_OK;
    HRESULT hr = ConvertFrame(frame_.get());
    av_frame_unref(frame_.get());
    if (hr != S_OK) return hr;
  }
}

HRESULT CAvAudioDecoder::ConvertFrame(AVFrame* frame) {
  int channels = 0, rate = 0;
  if (!InputFormat(&channels, &rate) || frame->nb_samples <= 0) return S_OK;
  if (!resampler_ || resamplerFormat_ != frame->format || resamplerRate_ != frame->sample_rate ||
      resamplerChannels_ != frame->ch_layout.nb_channels) {
    resampler_.reset();
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* made = nullptr;
    const int allocated = swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, rate, &frame->ch_layout,
                                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                              nullptr);
    resampler_.reset(made);
    if (allocated < 0 || swr_init(resampler_.get()) < 0) {
      resampler_.reset();
      return E_FAIL;
    }
    resamplerFormat_ = frame->format;
    resamplerRate_ = frame->sample_rate;
    resamplerChannels_ = frame->ch_layout.nb_channels;
  }
  // An upper bound on the output samples, held-back ones included; the buffer holds 2 bytes per
  // sample per channel, e.g. a capacity of 1100 at 2 channels needs 1100*2*2 = 4400 bytes.
  int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples);
  if (capacity <= 0) return S_OK;
  pcm_.resize(static_cast<std::size_t>(capacity) * channels * 2);
  std::uint8_t* out[1] = {pcm_.data()};
  int samples = swr_convert(resampler_.get(), out, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                            frame->nb_samples);
  if (samples <= 0) return S_OK;
  // Contiguous blocks: a stamped frame that continues the previous one
  // within a millisecond keeps the running clock (no rounding jitter).
  REFERENCE_TIME stamped = frame->best_effort_timestamp;
  // The start is the running clock if there is one, else the frame's stamp, else 0. A stamp more
  // than a millisecond ahead of the clock replaces it, so a gap moves the clock forward; a stamp
  // behind the clock is not used.
  REFERENCE_TIME start = haveNext_ ? next_ : (stamped != AV_NOPTS_VALUE ? stamped : 0);
  if (haveNext_ && stamped != AV_NOPTS_VALUE && std::llabs(stamped - next_) > kUnitsPerMillisecond && stamped > next_) start = stamped;
  return DeliverPcm(pcm_.data(), samples, start);
}

HRESULT CAvAudioDecoder::DeliverPcm(const std::uint8_t* data, int samples, REFERENCE_TIME start) {
  int channels = 0, rate = 0;
  InputFormat(&channels, &rate);
  // The clock advances by the block's length in reference units: 4800 samples at 48000 Hz add
  // kUnitsPerSecond/10.
  next_ = start + std::int64_t(samples) * kUnitsPerSecond / rate;
  haveNext_ = true;
  PcmRun run;
  run.samples = reinterpret_cast<const std::int16_t*>(data);
  run.frames = samples;
  run.channels = channels;
  run.rate = rate;
  run.start = start;
  bool noNewType = false;
  return DeliverPcmRun(*this, run, discontinuity_, nullptr, noNewType);
}
