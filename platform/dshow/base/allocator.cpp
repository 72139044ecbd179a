/*
 * Pools media samples. CMemAllocator creates cBuffers CMediaSample objects on Commit and hands
 * them out from free_ under lock_. Each sample comes back through ReleaseBuffer when its count
 * drops to zero. A handed-out sample holds one reference on the allocator, taken in
 * SampleCheckedOut and dropped in ReleaseBuffer. freed_ wakes waiters in GetBufferOfSize when a
 * sample returns or when Decommit ends the pool.
 */
#include "platform/dshow/base/allocator.h"

#include <algorithm>

CMediaSample::CMediaSample(CMemAllocator* allocator, std::size_t size) : allocator_(allocator), buffer_(size) {}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IMediaSample::kIid) return GetInterface(static_cast<IMediaSample*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// refs_ starts at 0 and GetBufferOfSize's AddRef makes it 1, so the final Release returns the
// sample to its allocator instead of deleting it.
ULONG CMediaSample::AddRef() { return ++refs_; }

ULONG CMediaSample::Release() {
  ULONG left = --refs_;
  if (left == 0) allocator_->ReleaseBuffer(this);
  return left;
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = buffer_.data();
  return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (!start || !stop) return E_POINTER;
  if (!timeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = start_;
  // Without a stop time, the stop is reported one unit past the start and VFW_S_NO_STOP_TIME marks
  // it as made up; a start of 400 gives a stop of 401.
  if (!stopValid_) {
    *stop = start_ + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *stop = stop_;
  return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  timeValid_ = start != nullptr;
  // A stop counts only alongside a start: SetTime(nullptr, &stop) stores stop_ but leaves both
  // flags false.
  stopValid_ = start && stop;
  if (start) start_ = *start;
  if (stop) stop_ = *stop;
  return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length) {
  // The length must fit the buffer: with a 4096-byte buffer, 0 to 4096 are accepted and 4097
  // fails.
  if (length < 0 || static_cast<std::size_t>(length) > buffer_.size()) return E_INVALIDARG;
  actual_ = length;
  return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** mt) {
  if (!mt) return E_POINTER;
  *mt = nullptr;
  if (!type_) return S_FALSE;
  *mt = CreateMediaType(&*type_);
  return *mt ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* mt) {
  if (mt)
    type_.emplace(*mt);
  else
    type_.reset();
  return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (!start || !end) return E_POINTER;
  if (!mediaTimeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = mediaStart_;
  *end = mediaEnd_;
  return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
  mediaTimeValid_ = start && end;
  if (mediaTimeValid_) {
    mediaStart_ = *start;
    mediaEnd_ = *end;
  }
  return S_OK;
}

void CMediaSample::EnsureSize(std::size_t size) {
  if (buffer_.size() < size) buffer_.resize(size);
}

void CMediaSample::ResetProperties() {
  actual_ = 0;
  timeValid_ = stopValid_ = mediaTimeValid_ = false;
  sync_ = preroll_ = discontinuity_ = false;
  type_.reset();
}

CMemAllocator::CMemAllocator(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
  if (hr) *hr = S_OK;
}

// Handed-out samples hold a reference on the allocator, so only the free list is left to delete
// here.
CMemAllocator::~CMemAllocator() {
  for (CMediaSample* s : free_) delete s;
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMemAllocator::kIid) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (!request || !actual) return E_POINTER;
  std::lock_guard lock(lock_);
  if (committed_ || outstanding_ > 0) return VFW_E_BUFFERS_OUTSTANDING;
  props_ = *request;
  // Requests are clamped rather than refused: {cBuffers 0, cbBuffer -5, cbAlign 0} becomes {1, 0,
  // 1}, the prefix is always 0, and actual reports what was kept.
  props_.cBuffers = std::max<LONG>(1, props_.cBuffers);
  props_.cbBuffer = std::max<LONG>(0, props_.cbBuffer);
  props_.cbAlign = std::max<LONG>(1, props_.cbAlign);
  props_.cbPrefix = 0;
  *actual = props_;
  return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
  if (!props) return E_POINTER;
  std::lock_guard lock(lock_);
  *props = props_;
  return S_OK;
}

HRESULT CMemAllocator::Commit() {
  std::lock_guard lock(lock_);
  if (committed_) return S_OK;
  if (props_.cBuffers <= 0) return VFW_E_SIZENOTSET;
  // Outstanding samples count toward cBuffers. With cBuffers 4 and one sample still out after a
  // Decommit, Commit creates only 3.
  while (static_cast<LONG>(free_.size()) + outstanding_ < props_.cBuffers)
    free_.push_back(new CMediaSample(this, static_cast<std::size_t>(props_.cbBuffer)));
  committed_ = true;
  return S_OK;
}

HRESULT CMemAllocator::Decommit() {
  std::lock_guard lock(lock_);
  committed_ = false;
  // Only free samples are deleted here; samples still out are deleted by ReleaseBuffer when they
  // return to a decommitted pool.
  for (CMediaSample* s : free_) delete s;
  free_.clear();
  freed_.notify_all();
  return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) {
  return GetBufferOfSize(0, sample);
}

HRESULT CMemAllocator::GetBufferOfSize(std::size_t size, IMediaSample** sample) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  std::unique_lock lock(lock_);
  // Blocks until a sample is free or the pool is decommitted; Decommit's notify_all lets every
  // waiter leave with VFW_E_NOT_COMMITTED.
  freed_.wait(lock, [&] { return !committed_ || !free_.empty(); });
  if (!committed_) return VFW_E_NOT_COMMITTED;
  CMediaSample* s = free_.back();
  free_.pop_back();
  ++outstanding_;
  // The lock is dropped before the allocator reference is taken and the buffer grown, so a large
  // resize does not hold up other callers.
  lock.unlock();
  SampleCheckedOut();
  s->EnsureSize(size);
  s->AddRef();
  *sample = s;
  return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
  auto* s = static_cast<CMediaSample*>(sample);
  {
    std::lock_guard lock(lock_);
    // Times, flags, length and type are cleared so the next taker gets a blank sample; the buffer
    // keeps its grown size.
    s->ResetProperties();
    --outstanding_;
    if (committed_)
      free_.push_back(s);
    else
      delete s;
    // One returned sample can satisfy only one waiter, so waking one is enough.
    freed_.notify_one();
  }
  // The reference the sample held while it was out; may delete this.
  NonDelegatingRelease();
  return S_OK;
}
