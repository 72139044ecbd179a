/*
 * Renders 16-bit PCM for the DVD graph. OnReceive runs as each sample arrives. It trims the sample
 * against the last stop time, records the start in the shared state, and asks FrameDelivery
 * whether the sound is to be heard. Present runs later through the base class and plays only
 * samples that were judged audible while not scanning. OnFlush and OnStopped clear the sound
 * output, but only a stop forgets the last stop time.
 */
#include "platform/outside/tolmire/dvd_audio_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/com/reference_time.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "platform/outside/tolmire/frame_delivery.h"
#include "platform/sound/null_sound_output.h"

namespace tolmire {

CDvdAudioRenderer::CDvdAudioRenderer(std::shared_ptr<DvdGraphShared> shared, std::unique_ptr<sound::SoundOutput> output)
    : CDvdRendererBase(CLSID_DvdAudioRenderer, L"Audio Input"), shared_(std::move(shared)), output_(std::move(output)) {
  // After construction output_ is never null, so the other methods call it without checks.
  if (!output_) output_ = std::make_unique<sound::NullSoundOutput>();
}

CDvdAudioRenderer::~CDvdAudioRenderer() { Stop(); }

HRESULT CDvdAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IBasicAudio::kIid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  return CDvdRendererBase::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CDvdAudioRenderer::CheckMediaType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.subtype == MEDIASUBTYPE_PCM)) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  if (!wfx || wfx->wBitsPerSample != 16 || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CDvdAudioRenderer::SetMediaType(const CMediaType& mt) {
  const WAVEFORMATEX* wfx = mt.FormatAs<WAVEFORMATEX>();
  if (!wfx) return VFW_E_TYPE_NOT_ACCEPTED;
  channels_ = wfx->nChannels;
  rate_ = int(wfx->nSamplesPerSec);
  return S_OK;
}

HRESULT CDvdAudioRenderer::OnReceive(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const int frameBytes = channels_ * 2;
  int frames = sample->GetActualDataLength() / frameBytes;
  REFERENCE_TIME start = 0, stop = 0;
  // Samples with no data, less than one frame or no time are answered S_FALSE and do not move
  // lastStop_.
  if (!data || frames <= 0 || FAILED(sample->GetTime(&start, &stop))) return S_FALSE;
  // Stream times only go forward: what overlaps the last block is cut off.
  if (haveLast_ && start < lastStop_) {
    // The overlap is rounded up to whole frames. For example, at 48000 with an overlap of one
    // thousandth of a second, 48 frames are cut. The max then keeps the new start at or past
    // lastStop_ despite integer division.
    const int skip = int(((lastStop_ - start) * rate_ + kUnitsPerSecond - 1) / kUnitsPerSecond);
    if (skip >= frames) return S_FALSE;
    frames -= skip;
    std::memmove(data, data + std::size_t(skip) * frameBytes, std::size_t(frames) * frameBytes);
    sample->SetActualDataLength(frames * frameBytes);
    start = std::max(start + REFERENCE_TIME(skip) * kUnitsPerSecond / rate_, lastStop_);
    stop = start + REFERENCE_TIME(frames) * kUnitsPerSecond / rate_;
    sample->SetTime(&start, &stop);
  }
  lastStop_ = stop;
  haveLast_ = true;
  shared_->audioReceived = start;
  const std::optional<int> answer = FrameDelivery::Instance().Sound(channels_, rate_, frames, start, data);
  ++delivered_;
  // The answer covers only this sample. No answer, or 0, means it is heard.
  audible_ = !answer || *answer == 0;
  return S_OK;
}

void CDvdAudioRenderer::Present(IMediaSample* sample) {
  if (!audible_ || scanning_) return;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const int frames = sample->GetActualDataLength() / (channels_ * 2);
  output_->Play(reinterpret_cast<const std::int16_t*>(data), frames, channels_, rate_);
}

void CDvdAudioRenderer::OnFlush() {
  // The times go on after a jump: the navigator starts them past what was
  // handed on, and anything that would go back is cut off still.
  output_->Clear();
}

void CDvdAudioRenderer::OnStopped() {
  // Forgetting the last stop lets the next run start from any time without its first block being
  // trimmed away.
  haveLast_ = false;
  output_->Clear();
}

HRESULT CDvdAudioRenderer::put_Volume(LONG volume) {
  // The range is -10000 to 0. The value is kept for get_Volume and passed to the output.
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  volume_ = volume;
  output_->SetVolume(volume);
  return S_OK;
}

HRESULT CDvdAudioRenderer::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = volume_;
  return S_OK;
}

HRESULT CDvdAudioRenderer::put_Balance(LONG balance) {
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  // Balance is only stored and reported back, within -10000 to 10000.
  balance_ = balance;
  return S_OK;
}

HRESULT CDvdAudioRenderer::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  *balance = balance_;
  return S_OK;
}

}  // namespace tolmire
