#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dshow/base/base_pin.h"

// One unit of a source's stream waiting for delivery.
struct QueuedPacket {
  std::vector<std::uint8_t> data;
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = false, hasStop = false;
  bool sync = false, discontinuity = false;
  bool endOfStream = false;
};

// A source's output pin with its own streaming thread and queue: the
// thread delivers downstream what the source's reader queues, so each
// stream blocks only in its own downstream (never one thread for audio and
// video). The pin uses its own growable allocator.
class CQueuedOutputPin : public CBaseOutputPin {
 public:
  CQueuedOutputPin(CBaseFilter* filter, std::wstring name, int buffers = 8);
  ~CQueuedOutputPin() override;

  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** alloc) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  void Push(QueuedPacket packet);
  std::size_t QueuedBytes() const;
  std::size_t QueuedCount() const;
  void ClearQueue();
  // Stops and restarts the streaming thread around a flush.
  void StartStreaming();
  void StopStreaming();
  // Called (from the streaming thread) whenever a packet leaves the queue.
  void SetDrainedCallback(std::function<void()> callback) { drained_ = std::move(callback); }

 private:
  void ThreadMain();
  HRESULT DeliverPacket(const QueuedPacket& packet);

  int buffers_;
  ComPtr<CMemAllocator> own_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<QueuedPacket> queue_;
  std::size_t bytes_ = 0;
  bool stop_ = false;
  bool failed_ = false;
  std::thread thread_;
  std::function<void()> drained_;
};
