#include "platform/dshow/preview/preview_audio_renderer.h"

#include <mutex>

#include "platform/sound/null_sound_output.h"
#include "platform/sound/sound_gain.h"

CPreviewAudioRenderer::CPreviewAudioRenderer(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CPreviewAudioRenderer(clsid, sound::SoundOutput::Open(), outer, hr) {}

CPreviewAudioRenderer::CPreviewAudioRenderer(const CLSID& clsid, std::unique_ptr<sound::SoundOutput> output,
                                             IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(clsid, outer, hr), output_(std::move(output)) {
  if (!output_) output_ = std::make_unique<sound::NullSoundOutput>();
}

// The streaming thread is out of DoRenderSample once the filter stops, so
// the output is not in use when it closes.
CPreviewAudioRenderer::~CPreviewAudioRenderer() { Stop(); }

HRESULT CPreviewAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IBasicAudio::kIid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPreviewAudioRenderer::CheckMediaType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.subtype == MEDIASUBTYPE_PCM) ||
      !(mt.formattype == FORMAT_WaveFormatEx))
    return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  if (!wfx || wfx->wBitsPerSample != 16 || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CPreviewAudioRenderer::SetMediaType(const CMediaType& mt) {
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  if (!wfx) return VFW_E_TYPE_NOT_ACCEPTED;
  channels_ = wfx->nChannels;
  rate_ = int(wfx->nSamplesPerSec);
  return S_OK;
}

HRESULT CPreviewAudioRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  const LONG length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  rendered_ += length;
  BYTE* data = nullptr;
  const int channels = channels_, rate = rate_;
  if (FAILED(sample->GetPointer(&data)) || !data || channels <= 0 || rate <= 0) return S_OK;
  // A trailing part frame is not played.
  const int frames = int(length / (channels * 2));
  if (frames <= 0) return S_OK;
  scaled_.resize(std::size_t(frames) * std::size_t(channels));
  sound::ApplyVolumeAndBalance(reinterpret_cast<const std::int16_t*>(data), scaled_.data(), frames, channels, volume_,
                               balance_);
  std::lock_guard lock(playLock_);
  // A pause, stop or flush that came while the block waited for its time
  // has just cleared the output, and it stays clear.
  if (State() != State_Running || InputPin()->IsFlushing()) return S_OK;
  output_->Play(scaled_.data(), frames, channels, rate);
  return S_OK;
}

// Stop and the start of a flush: what the output still holds belongs to
// a position the graph has left.
void CPreviewAudioRenderer::OnReleaseStreaming() { ClearOutput(); }

HRESULT CPreviewAudioRenderer::Pause() {
  const HRESULT hr = CBaseRenderer::Pause();
  // Paused sound is silent at once; Run goes on from the next block.
  ClearOutput();
  return hr;
}

// After the state or the flushing flag changed: a block that already
// passed its check is in the output by now, and no later one goes in.
void CPreviewAudioRenderer::ClearOutput() {
  std::lock_guard lock(playLock_);
  output_->Clear();
}

HRESULT CPreviewAudioRenderer::put_Volume(LONG volume) {
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  volume_ = volume;
  return S_OK;
}

HRESULT CPreviewAudioRenderer::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = volume_;
  return S_OK;
}

HRESULT CPreviewAudioRenderer::put_Balance(LONG balance) {
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  balance_ = balance;
  return S_OK;
}

HRESULT CPreviewAudioRenderer::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  *balance = balance_;
  return S_OK;
}
