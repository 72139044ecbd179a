#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

class CMemAllocator;

// One buffer of an allocator. Its count going to 0 hands it back to the
// pool; while handed out it keeps the allocator alive.
class CMediaSample final : public IMediaSample {
 public:
  explicit CMediaSample(CMemAllocator* allocator, std::size_t size);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override { return static_cast<LONG>(buffer_.size()); }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT IsSyncPoint() override { return sync_ ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL sync) override { sync_ = sync != 0; return S_OK; }
  HRESULT IsPreroll() override { return preroll_ ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL preroll) override { preroll_ = preroll != 0; return S_OK; }
  LONG GetActualDataLength() override { return actual_; }
  HRESULT SetActualDataLength(LONG length) override;
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override;
  HRESULT SetMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT IsDiscontinuity() override { return discontinuity_ ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL d) override { discontinuity_ = d != 0; return S_OK; }
  HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) override;
  HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) override;

  // Grows the buffer (a splitter's packets have no fixed upper size).
  void EnsureSize(std::size_t size);
  void ResetProperties();

 private:
  CMemAllocator* allocator_;
  std::atomic<ULONG> refs_{0};
  std::vector<BYTE> buffer_;
  LONG actual_ = 0;
  bool timeValid_ = false, stopValid_ = false, mediaTimeValid_ = false;
  REFERENCE_TIME start_ = 0, stop_ = 0;
  LONGLONG mediaStart_ = 0, mediaEnd_ = 0;
  bool sync_ = false, preroll_ = false, discontinuity_ = false;
  std::optional<CMediaType> type_;
};

// A fixed pool of samples. GetBuffer waits for a free one; Decommit
// releases every waiter with VFW_E_NOT_COMMITTED, which is how stopping a
// filter frees a thread blocked here.
class CMemAllocator final : public CUnknown, public IMemAllocator {
 public:
  explicit CMemAllocator(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CMemAllocator() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
  HRESULT ReleaseBuffer(IMediaSample* sample) override;

  // GetBuffer with a sample at least `size` bytes large.
  HRESULT GetBufferOfSize(std::size_t size, IMediaSample** sample);
  void SampleCheckedOut() { NonDelegatingAddRef(); }

 private:
  std::mutex lock_;
  std::condition_variable freed_;
  ALLOCATOR_PROPERTIES props_{};
  bool committed_ = false;
  std::vector<CMediaSample*> free_;
  int outstanding_ = 0;
};
