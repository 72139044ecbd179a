/*
 * Implements the audio renderer. It accepts audio whose subtype matches one of a fixed set of wave
 * tags and keeps the connected format for format queries. For each sample it publishes the start
 * time to the shared pacing state, blocks while it leads the video by more than the limit, and
 * then passes the bytes to the callback. Pausing out of Stopped starts a new run. Stop, end of
 * stream and destruction mark the stream dead, so the video renderer stops waiting on it.
 * SetStopWaiting and OnReleaseStreaming wake any wait so that its condition is tested again.
 */
#include "graph/renderer_audio.h"


#include "graph/renderer_pacing.h"

namespace {

// The wave tags the converter's audio decoders put out.
constexpr WORD kAcceptedTags[] = {0x0001, 0x0003, 0x0009, 0x0092, 0x0240, 0x0241};

}  // namespace

CTruneAudioRenderer::CTruneAudioRenderer(IUnknown*, HRESULT* hr) : CTruneRenderer(CLSID_TruneAudioRenderer, hr) {}

CTruneAudioRenderer::~CTruneAudioRenderer() { AudioStreamLive = false; }

HRESULT CTruneAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == ITruneAudioRenderFilter::kIid) return GetInterface(static_cast<ITruneAudioRenderFilter*>(this), ppv);
  return CTruneRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTruneAudioRenderer::CheckMediaType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio)) return E_FAIL;
  for (WORD tag : kAcceptedTags)
    if (mt.subtype == FourccGuid(tag)) return S_OK;
  return E_FAIL;
}

HRESULT CTruneAudioRenderer::SetMediaType(const CMediaType& mt) {
  std::lock_guard lock(formatLock_);
  format_ = mt;
  return S_OK;
}

HRESULT CTruneAudioRenderer::GetAudioFormat(int* formatTag, int* channels, int* samplesPerSecond,
                                            int* bitsPerSample, int* bitsPerSecond) {
  std::lock_guard lock(formatLock_);
  if (!(format_.formattype == FORMAT_WaveFormatEx)) return E_FAIL;
  const auto* wfx = format_.FormatAs<WAVEFORMATEX>();
  if (!wfx) return E_FAIL;
  if (formatTag) *formatTag = wfx->wFormatTag;
  if (channels) *channels = wfx->nChannels;
  if (samplesPerSecond) *samplesPerSecond = static_cast<int>(wfx->nSamplesPerSec);
  if (bitsPerSample) *bitsPerSample = wfx->wBitsPerSample;
  // Derived from the average byte rate, e.g. 176400 bytes per second gives 1411200.
  if (bitsPerSecond) *bitsPerSecond = static_cast<int>(wfx->nAvgBytesPerSec * 8);
  return S_OK;
}

HRESULT CTruneAudioRenderer::SetCallback(RendererSampleCallback callback) {
  callback_ = callback;
  return S_OK;
}

HRESULT CTruneAudioRenderer::SetStopWaiting(BOOL flag) {
  stopWaiting_ = flag != 0;
  PacingSignal.Notify();
  return S_OK;
}

HRESULT CTruneAudioRenderer::GetBaseFilter(IBaseFilter** out) {
  QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(out));
  return S_OK;
}

HRESULT CTruneAudioRenderer::Pause() {
  const bool wasStopped = IsStopped();
  HRESULT hr = CTruneRenderer::Pause();
  // Only a pause out of Stopped with a connected pin starts a new run; resetting the time to 0
  // keeps a previous run's times from deciding the first waits.
  if (SUCCEEDED(hr) && wasStopped && InputPin()->IsConnected()) {
    LastAudioSampleTime = 0;
    AudioStreamLive = true;
  }
  // Out of the running state: a pacing wait of this renderer ends.
  PacingSignal.Notify();
  return hr;
}

HRESULT CTruneAudioRenderer::Stop() {
  HRESULT hr = CTruneRenderer::Stop();
  // Clearing the flag here keeps a flag raised in one run from carrying into the next.
  AudioStreamLive = false;
  AudioAheadFlag = 0;
  return hr;
}

void CTruneAudioRenderer::OnEndOfStream() {
  // No more sound: the video must not wait for it.
  AudioStreamLive = false;
}

void CTruneAudioRenderer::WaitForVideo() {
  bool raised = false;
  // Waits while the audio start exceeds the video start plus the lead: audio at 20000000 and video
  // at 4000000 waits (20000000 > 19000000), audio at 19000000 goes on; it also needs Running, no
  // stop request, live video and no flush.
  WaitWhilePaced([this, &raised] {
    const bool ahead = LastAudioSampleTime.load() > LastVideoSampleTime.load() + kAudioLeadLimit &&
                       State() == State_Running && !stopWaiting_ && VideoStreamLive.load() &&
                       !InputPin()->IsFlushing();
    if (ahead && !raised) {
      // Raised while we wait, so the video, which waits for us, goes on.
      // Raising it wakes this wait too: it looks once more, then sleeps.
      AudioAheadFlag = 1;
      raised = true;
    }
    return ahead;
  });
  // Whichever way the wait ended, a flag left up is lowered so the video is not released past this
  // point.
  if (raised || AudioAheadFlag.load() != 0) AudioAheadFlag = 0;
}

void CTruneAudioRenderer::OnReleaseStreaming() { PacingSignal.Notify(); }

HRESULT CTruneAudioRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  std::lock_guard lock(interfaceLock_);
  // Without a callback the sample is dropped before its time is recorded, so it never paces the
  // video.
  if (!callback_.load()) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_FAIL;
  long length = sample->GetActualDataLength();
  // The reported length is capped at the buffer size, so the callback never reads past the buffer.
  if (length > sample->GetSize()) length = sample->GetSize();

  // Both stores notify the signal, so a video wait blocked on the old audio time re-tests now.
  LastAudioSampleTime = start;
  AudioStreamLive = true;
  WaitForVideo();

  // Read again after the wait, which may have lasted until the callback was cleared; empty blocks
  // are not delivered.
  RendererSampleCallback callback = callback_.load();
  if (callback && length > 0) callback(static_cast<int>(length), data, start, stop);
  return S_OK;
}
