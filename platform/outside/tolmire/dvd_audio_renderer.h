#pragma once

#include <atomic>
#include <memory>

#include "platform/outside/tolmire/dvd_graph_shared.h"
#include "platform/outside/tolmire/dvd_renderer_base.h"
#include "platform/sound/sound_output.h"

namespace tolmire {

// The DVD graph's sound sink. Each PCM block goes to the registered sound
// callback as it arrives (stream times strictly increasing: a block that
// would go back is trimmed, one wholly behind is not handed on), then waits
// for its time on the reference clock and goes to the sound output, unless
// the callback answered that it is not to be heard (-1 fast start, 1 taken
// by a rip) or the graph scans. IBasicAudio sets the output's volume.
class CDvdAudioRenderer final : public CDvdRendererBase, public IBasicAudio {
 public:
  CDvdAudioRenderer(std::shared_ptr<DvdGraphShared> shared, std::unique_ptr<sound::SoundOutput> output);
  ~CDvdAudioRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // While scanning nothing is heard.
  void SetScanning(bool scanning) { scanning_ = scanning; }
  sound::SoundOutput& Output() { return *output_; }
  long long BlocksDelivered() const { return delivered_.load(); }

 protected:
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT OnReceive(IMediaSample* sample) override;
  void Present(IMediaSample* sample) override;
  void OnFlush() override;
  void OnStopped() override;

 private:
  std::shared_ptr<DvdGraphShared> shared_;
  std::unique_ptr<sound::SoundOutput> output_;
  // The streaming side's, under the stream lock (Stop's reset included).
  int channels_ = 2, rate_ = 48000;
  REFERENCE_TIME lastStop_ = 0;
  bool haveLast_ = false;
  bool audible_ = true;  // the callback's answer for the sample in hand
  std::atomic<bool> scanning_{false};
  std::atomic<LONG> volume_{0}, balance_{0};
  std::atomic<long long> delivered_{0};
};

}  // namespace tolmire
