#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/av/av_handles.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/base_pin.h"

class CUDPReader;

inline constexpr CLSID CLSID_UDPReader = MakeGuid("{0E4221A9-9718-48D5-A5CF-4493DAD4A015}");

// The byte-stream output of the network source: pull-model reads of what
// has arrived, for a splitter downstream.
class CUdpOutputPin final : public CBasePin, public IAsyncReader {
 public:
  explicit CUdpOutputPin(CUDPReader* reader);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  // As the reader's flush: pending and later reads fail until EndFlush.
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) override;
  // A live stream has no known length: *total is -1, *available what has
  // arrived so far.
  HRESULT Length(LONGLONG* total, LONGLONG* available) override;

 private:
  CUDPReader* reader_;
};

// The network source: reads "udp://host:port" addresses with libavformat's
// UDP input and offers the datagrams' bytes, in arrival order, as one byte
// stream (MEDIATYPE_Stream) that a splitter pulls.
//
// It only ever receives, and only from the address it was given: Load
// refuses every other protocol and libavformat is allowed no other. A
// thread of the filter's own receives from Load until the filter goes; the
// last kWindowBytes received are kept and reads from before them fail.
// Reads past what has arrived wait for it. The stream ends when nothing has
// arrived for the idle limit: the address's own "timeout" option
// (microseconds) when it has one, else kDefaultIdleMicroseconds. A reader
// flush (BeginFlush) releases waiting reads at once, so a graph that stops
// never waits on the network.
class CUDPReader final : public CBaseFilter, public IFileSourceFilter, public IAMFilterMiscFlags {
 public:
  static constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
  static constexpr std::int64_t kDefaultIdleMicroseconds = 10 * 1'000'000;

  explicit CUDPReader(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CUDPReader() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // E_INVALIDARG for anything but a udp:// address; the socket's failure
  // (a port in use, an address that does not resolve) as E_FAIL.
  HRESULT Load(LPCWSTR url, const AM_MEDIA_TYPE* mt) override;
  HRESULT GetCurFile(LPWSTR* url, AM_MEDIA_TYPE* mt) override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  // Whether the text names a udp:// address (the protocol in any case).
  static bool IsUdpAddress(const std::wstring& url);
  // The idle limit an address asks for, in microseconds.
  static std::int64_t IdleLimitOf(const std::string& url);

  // Reads for the pin: waits until `whole ? length : 1` bytes past the
  // position have arrived, the stream has ended or reads are flushed.
  HRESULT Read(LONGLONG position, LONG length, BYTE* buffer, LONG* read, bool whole);
  LONGLONG Received() const;
  bool Ended() const;
  void FlushReads(bool flushing);
  CMediaType StreamType() const;

 private:
  void ReceiveMain();
  static int Interrupted(void* opaque);

  CUdpOutputPin pin_;
  std::wstring url_;
  CMediaType type_;
  av::OpenedIoPtr io_;
  std::thread receiver_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex dataLock_;
  std::condition_variable arrived_;
  std::deque<std::uint8_t> window_;
  LONGLONG windowStart_ = 0;  // stream position of window_[0]
  bool ended_ = false;
  bool flushing_ = false;
};
