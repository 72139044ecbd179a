/*
 * Runs one delivery thread per output pin. A reader Pushes packets onto a locked deque; ThreadMain
 * pops them in order, copies each into a buffer from the pin's own allocator and delivers it, or
 * sends end of stream. Active commits the allocator and starts the thread. Inactive and the
 * destructor stop it, and decommitting the allocator frees a thread blocked waiting for a buffer;
 * Inactive then empties the queue. The drained callback fires after each pop and after each clear,
 * so a reader can throttle on QueuedBytes.
 */
#include "platform/dshow/base/queued_output_pin.h"

#include <cstring>

#include "platform/dshow/base/base_filter.h"

CQueuedOutputPin::CQueuedOutputPin(CBaseFilter* filter, std::wstring name, int buffers)
    : CBaseOutputPin(filter, std::move(name)), buffers_(buffers) {}

CQueuedOutputPin::~CQueuedOutputPin() { StopStreaming(); }

HRESULT CQueuedOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** alloc) {
  // A fresh allocator for each connection; downstream is told its samples are not read-only.
  own_ = ComPtr<CMemAllocator>(new CMemAllocator());
  ALLOCATOR_PROPERTIES props{};
  HRESULT hr = DecideBufferSize(own_.Get(), &props);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(own_.Get(), FALSE);
  if (FAILED(hr)) {
    // With no allocator kept, DeliverPacket answers VFW_E_NO_ALLOCATOR until a later connection
    // succeeds.
    own_.Reset();
    return hr;
  }
  *alloc = own_.Get();
  // The caller gets its own reference; own_ keeps another.
  own_->AddRef();
  return S_OK;
}

HRESULT CQueuedOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  // Asks for buffers_ buffers of 64 KiB each, alignment 1, no prefix; props is not written.
  ALLOCATOR_PROPERTIES request{buffers_, 64 * 1024, 1, 0}, actual{};
  (void)props;
  return alloc->SetProperties(&request, &actual);
}

HRESULT CQueuedOutputPin::Active() {
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  StartStreaming();
  return S_OK;
}

HRESULT CQueuedOutputPin::Inactive() {
  StopStreaming();
  ClearQueue();
  return CBaseOutputPin::Inactive();
}

void CQueuedOutputPin::StartStreaming() {
  std::lock_guard lock(lock_);
  // A second start while the thread runs does nothing.
  if (thread_.joinable()) return;
  if (own_) own_->Commit();
  stop_ = false;
  // Clearing failed_ lets a restart deliver again after downstream refused the earlier stream.
  failed_ = false;
  thread_ = std::thread([this] { ThreadMain(); });
}

void CQueuedOutputPin::StopStreaming() {
  std::thread thread;
  {
    std::lock_guard lock(lock_);
    stop_ = true;
    wake_.notify_all();
    // The thread is moved out under the lock but joined outside it, since ThreadMain takes the
    // same lock.
    thread = std::move(thread_);
  }
  // Frees the thread if it waits for a buffer.
  if (own_) own_->Decommit();
  if (thread.joinable()) thread.join();
}

void CQueuedOutputPin::Push(QueuedPacket packet) {
  std::lock_guard lock(lock_);
  // bytes_ counts payload bytes only; ThreadMain subtracts the same size when the packet is
  // popped.
  bytes_ += packet.data.size();
  queue_.push_back(std::move(packet));
  wake_.notify_all();
}

std::size_t CQueuedOutputPin::QueuedBytes() const {
  std::lock_guard lock(lock_);
  return bytes_;
}

std::size_t CQueuedOutputPin::QueuedCount() const {
  std::lock_guard lock(lock_);
  return queue_.size();
}

void CQueuedOutputPin::ClearQueue() {
  {
    std::lock_guard lock(lock_);
    queue_.clear();
    bytes_ = 0;
  }
  // Called outside the lock so the callback may call QueuedBytes without deadlocking.
  if (drained_) drained_();
}

void CQueuedOutputPin::ThreadMain() {
  for (;;) {
    QueuedPacket packet;
    {
      std::unique_lock lock(lock_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // A stop wins over queued packets; what remains stays queued until ClearQueue.
      if (stop_) return;
      packet = std::move(queue_.front());
      queue_.pop_front();
      bytes_ -= packet.data.size();
    }
    if (drained_) drained_();
    // After a failure packets are still popped, and drained still fires, but they are dropped, end
    // of stream included.
    if (failed_) continue;
    if (packet.endOfStream) {
      DeliverEndOfStream();
      continue;
    }
    HRESULT hr = DeliverPacket(packet);
    bool stopping;
    {
      std::lock_guard lock(lock_);
      stopping = stop_;
    }
    // A stopping downstream refuses with these; only other refusals are errors.
    bool downstreamStopping = hr == VFW_E_WRONG_STATE || hr == VFW_E_NOT_COMMITTED;
    if (FAILED(hr) && !stopping && !downstreamStopping && !filter_->IsStopped()) {
      // Downstream refused the stream: report once, then discard its data.
      failed_ = true;
      filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
    }
  }
}

HRESULT CQueuedOutputPin::DeliverPacket(const QueuedPacket& packet) {
  if (!own_) return VFW_E_NO_ALLOCATOR;
  ComPtr<IMediaSample> sample;
  HRESULT hr = own_->GetBufferOfSize(packet.data.size(), sample.Put());
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  if (!packet.data.empty()) std::memcpy(data, packet.data.data(), packet.data.size());
  sample->SetActualDataLength(static_cast<LONG>(packet.data.size()));
  REFERENCE_TIME start = packet.start, stop = packet.stop;
  // An untimed packet leaves the sample without times; a timed one without hasStop passes a null
  // stop.
  if (packet.timed) sample->SetTime(&start, packet.hasStop ? &stop : nullptr);
  sample->SetSyncPoint(packet.sync);
  sample->SetDiscontinuity(packet.discontinuity);
  hr = Deliver(sample.Get());
  // S_FALSE: downstream is flushing and dropped it; that is no error.
  return hr == S_FALSE ? S_OK : hr;
}
