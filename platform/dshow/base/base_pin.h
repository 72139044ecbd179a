/*
 * Declares the pin base classes of a filter. CBasePin carries the IPin side of a connection and
 * leaves the choice of media type to virtual hooks that derived pins fill in. CBaseOutputPin adds
 * an allocator and the peer's IMemInputPin, through which it delivers samples and stream calls.
 * CBaseInputPin adds the IMemInputPin that receives them. Each pin keeps a raw pointer to its
 * filter and a reference to a recursive mutex, both bound at construction. Connection state lives
 * in connected_, and the segment times are kept in atomics.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/interfaces.h"

// Only declared here: pins keep their filter as a raw CBaseFilter pointer, so this header needs no
// full definition.
class CBaseFilter;

// A pin: connection with media-type negotiation. Its reference count is its
// filter's, so a held pin keeps the filter alive.
class CBasePin : public CUnknown, public IPin {
 public:
  CBasePin(CBaseFilter* filter, std::wstring name, PIN_DIRECTION dir);
  ~CBasePin() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
  HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // Negotiation hooks. CheckMediaType answers S_OK for an acceptable type.
  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  // The pos-th preferred type; VFW_S_NO_MORE_ITEMS past the end.
  virtual HRESULT GetMediaType(int pos, CMediaType* mt);
  virtual HRESULT SetMediaType(const CMediaType& mt);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT CompleteConnect(IPin* receivePin);
  virtual HRESULT BreakConnect();
  // State changes of the filter: Active on leaving Stopped, Inactive on Stop.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }

  // True exactly while connected_ holds a peer pin; no other connection state is consulted.
  bool IsConnected() const { return connected_ != nullptr; }
  // Hands out the pointer held by connected_ itself rather than going through ConnectedTo. It is
  // null when unconnected and only good while connected_ keeps the peer.
  IPin* GetConnected() const { return connected_.Get(); }
  const CMediaType& CurrentMediaType() const { return mt_; }
  const std::wstring& Name() const { return name_; }
  PIN_DIRECTION Direction() const { return dir_; }
  CBaseFilter* Filter() const { return filter_; }
  REFERENCE_TIME SegmentStart() const { return segmentStart_; }
  REFERENCE_TIME SegmentStop() const { return segmentStop_; }

 protected:
  bool FilterIsStopped() const;
  HRESULT AttemptConnection(IPin* receivePin, const CMediaType& mt);
  HRESULT TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* filter, const std::vector<CMediaType>& types);

  CBaseFilter* filter_;
  // A reference bound once in the constructor, so the pin does not own the mutex and it has to
  // outlive the pin. It is recursive, so code already holding it can take it again.
  std::recursive_mutex& lock_;
  std::wstring name_;
  PIN_DIRECTION dir_;
  // Holds the peer pin for as long as the connection lasts; null means not connected.
  ComPtr<IPin> connected_;
  CMediaType mt_;
  // Atomic, so SegmentStart and SegmentStop may run on one thread while another stores a new
  // segment, without a data race.
  std::atomic<REFERENCE_TIME> segmentStart_{0};
  std::atomic<REFERENCE_TIME> segmentStop_{0};
  double segmentRate_ = 1.0;
};

// Pushes samples into the connected input pin's IMemInputPin.
class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(CBaseFilter* filter, std::wstring name);

  // An output pin answers all three stream calls with E_UNEXPECTED in any state. Derived output
  // pins inherit that unless they override them.
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Sizes the buffers of the allocator in use.
  virtual HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** alloc);

  // Takes the same arguments as IMemAllocator::GetBuffer.
  HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
  HRESULT Deliver(IMediaSample* sample);
  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
  IMemAllocator* Allocator() const { return allocator_.Get(); }

 protected:
  // Kept apart from CBaseInputPin::allocator_: the output and input classes share no allocator
  // member.
  ComPtr<IMemAllocator> allocator_;
  ComPtr<IMemInputPin> input_;
};

// Receives samples; refuses them while flushing or stopped.
class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(CBaseFilter* filter, std::wstring name);
  // IUnknown reaches this class through both IPin and IMemInputPin, so the IUnknown methods and
  // the interface lookup are declared again here to give one answer for both.
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  // E_NOTIMPL: this pin states no buffer requirements of its own to the sender.
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  // Checks the state and a media type change carried by the sample; S_FALSE
  // while flushing. Derived pins call it first.
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  // S_OK tells the sending pin that Receive may block the calling thread.
  HRESULT ReceiveCanBlock() override { return S_OK; }

  // The base input pin accepts end of stream and does nothing with it; derived pins that act on it
  // override this.
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT BreakConnect() override;
  HRESULT Inactive() override;

  bool IsFlushing() const { return flushing_; }

 protected:
  HRESULT CheckStreaming();
  ComPtr<IMemAllocator> allocator_;
  // Atomic, so IsFlushing can run on the streaming thread while another thread changes the flag,
  // without a data race.
  std::atomic<bool> flushing_{false};
};
