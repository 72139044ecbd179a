#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/av/av_handles.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/queued_output_pin.h"
#include "platform/av/packet_time_guard.h"

class CAvSplitter;

class CSplitterInputPin final : public CBasePin {
 public:
  explicit CSplitterInputPin(CAvSplitter* splitter);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

 private:
  CAvSplitter* splitter_;
};

class CSplitterOutputPin final : public CQueuedOutputPin {
 public:
  CSplitterOutputPin(CAvSplitter* splitter, std::wstring name, int stream, const CMediaType& type);
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;

  int Stream() const { return stream_; }
  bool ended = false;  // feeder thread only
  bool first = true;   // feeder thread only
  // Takes the time off a packet whose time stamp is plainly damaged; made
  // anew each time feeding starts. Feeder thread only.
  std::unique_ptr<av::PacketTimeGuard> guard;

 private:
  CAvSplitter* splitter_;
  int stream_;
  CMediaType type_;
};

// Splitter on libavformat. Reads through the upstream IAsyncReader with a
// custom AVIOContext (never by name), offers one output per video and audio
// stream, and queues packets to each pin's own streaming thread from one
// reader thread. Sample times are relative to the segment start; reading
// ends at the stop position.
class CAvSplitter final : public CBaseFilter, public IMediaSeeking {
 public:
  explicit CAvSplitter(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CAvSplitter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

 private:
  friend class CSplitterInputPin;
  HRESULT OpenStream(IAsyncReader* reader);
  void CloseStream();
  void StartFeeding();
  void StopFeeding();
  void FeedMain(bool seek);
  // Queues one packet to its pin, or ends the pin at the stop position;
  // false when reading is over.
  bool QueuePacket(CSplitterOutputPin* pin, AVPacket& packet);
  bool WaitForSpace(CSplitterOutputPin* pin);
  static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence);

  CSplitterInputPin input_;
  std::vector<std::unique_ptr<CSplitterOutputPin>> outputs_;
  // Pins of a closed stream: someone may still hold a pointer to one.
  std::vector<std::unique_ptr<CSplitterOutputPin>> retired_;
  ComPtr<IAsyncReader> reader_;
  std::int64_t ioPosition_ = 0;
  // The reader first: the demuxer reads through it until it is closed.
  av::IoContextPtr io_;
  av::InputFormatPtr format_;
  REFERENCE_TIME fileStart_ = 0;  // container start time, 100 ns
  REFERENCE_TIME duration_ = 0;
  REFERENCE_TIME start_ = 0;
  REFERENCE_TIME stop_ = 0;
  bool stopSet_ = false;
  bool streamed_ = false;  // the reader has moved: the next run seeks
  std::thread feeder_;
  std::atomic<bool> stopFeeding_{false};
  std::mutex spaceLock_;
  std::condition_variable space_;
};
