#include "platform/dshow/preview/preview_audio_renderer.h"

CPreviewAudioRenderer::CPreviewAudioRenderer(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(clsid, outer, hr) {}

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

HRESULT CPreviewAudioRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  LONG length = sample->GetActualDataLength();
  if (length > 0) rendered_ += length;
  return S_OK;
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
