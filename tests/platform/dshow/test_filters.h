#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dshow/base/queued_output_pin.h"
#include "platform/dshow/base/renderer_base.h"

inline constexpr CLSID kCountingSinkClass = MakeGuid("{5E1F0001-0000-4000-8000-00000000C0DE}");
inline constexpr CLSID kTestSourceClass = MakeGuid("{5E1F0002-0000-4000-8000-00000000C0DE}");

// A sink that records what reaches it: times, sizes, the first format.
class CountingSink : public CBaseRenderer {
 public:
  struct Received {
    REFERENCE_TIME start, stop;  // as stamped, relative to the segment
    REFERENCE_TIME absolute;     // segment start + start
    long length;
  };
  // Accepts the given major type and, when not null, only that subtype.
  CountingSink(const GUID& major, const GUID& subtype = GUID_NULL)
      : CBaseRenderer(kCountingSinkClass), major_(major), subtype_(subtype) {}

  HRESULT CheckMediaType(const CMediaType& mt) override {
    if (!(mt.majortype == major_)) return E_FAIL;
    if (!(subtype_ == GUID_NULL) && !(mt.subtype == subtype_)) return E_FAIL;
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    std::lock_guard lock(lock_);
    received_.push_back({start, stop, InputPin()->SegmentStart() + start, sample->GetActualDataLength()});
    return renderResult_;
  }
  std::vector<Received> Samples() const {
    std::lock_guard lock(lock_);
    return received_;
  }
  void Clear() {
    std::lock_guard lock(lock_);
    received_.clear();
  }
  void FailWith(HRESULT hr) { renderResult_ = hr; }

 private:
  GUID major_, subtype_;
  mutable std::mutex lock_;
  std::vector<Received> received_;
  HRESULT renderResult_ = S_OK;
};

// A counting sink that also keeps every byte it was given, in order.
class RecordingSink final : public CountingSink {
 public:
  using CountingSink::CountingSink;
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    {
      std::lock_guard lock(dataLock_);
      data_.insert(data_.end(), data, data + sample->GetActualDataLength());
    }
    return CountingSink::DoRenderSample(sample);
  }
  std::vector<std::uint8_t> Data() const {
    std::lock_guard lock(dataLock_);
    return data_;
  }

 private:
  mutable std::mutex dataLock_;
  std::vector<std::uint8_t> data_;
};

// A sink that holds the streaming thread in DoRenderSample until the graph
// stops it (as a sink waiting for a consumer does).
class BlockingSink final : public CountingSink {
 public:
  using CountingSink::CountingSink;
  HRESULT DoRenderSample(IMediaSample* sample) override {
    CountingSink::DoRenderSample(sample);
    std::unique_lock lock(blockLock_);
    blocked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return S_OK;
  }
  void OnReleaseStreaming() override {
    std::lock_guard lock(blockLock_);
    released_ = true;
    changed_.notify_all();
  }
  void WaitUntilBlocked() {
    std::unique_lock lock(blockLock_);
    changed_.wait(lock, [&] { return blocked_; });
  }

 private:
  std::mutex blockLock_;
  std::condition_variable changed_;
  bool blocked_ = false, released_ = false;
};

// A source with one output pin offering a fixed list of types.
class TestSource final : public CBaseFilter {
 public:
  class Pin final : public CQueuedOutputPin {
   public:
    Pin(TestSource* source) : CQueuedOutputPin(source, L"Out"), source_(source) {}
    HRESULT CheckMediaType(const CMediaType& mt) override {
      for (const CMediaType& t : source_->types_)
        if (t.majortype == mt.majortype && t.subtype == mt.subtype) return S_OK;
      return S_FALSE;
    }
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos < 0 || pos >= static_cast<int>(source_->types_.size())) return VFW_S_NO_MORE_ITEMS;
      *mt = source_->types_[pos];
      return S_OK;
    }

   private:
    TestSource* source_;
  };

  explicit TestSource(std::vector<CMediaType> types)
      : CBaseFilter(kTestSourceClass), types_(std::move(types)), pin_(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  Pin* Output() { return &pin_; }

 private:
  std::vector<CMediaType> types_;
  Pin pin_;
};
