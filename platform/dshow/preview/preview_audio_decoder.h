#pragma once

#include <atomic>

#include "platform/dshow/preview/preview_filter_shell.h"
#include "platform/dshow/base/transform_filter.h"

class CPreviewAudioDecoder;

// The decoder's input as the upstream pin sees it. Until a connection it
// accepts every type some decoder of the kit takes; the first connection
// picks the decoder, and from then on every call goes to that decoder's
// own input pin.
class CPreviewAudioInputPin final : public CUnknown, public IPin, public IMemInputPin {
 public:
  explicit CPreviewAudioInputPin(CPreviewAudioDecoder* filter);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // Counted on the filter, as every pin is.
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
  HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  HRESULT ReceiveCanBlock() override;

 private:
  CBaseInputPin* Target() const;
  CPreviewAudioDecoder* filter_;
};

// Audio decoder for every compressed type of the kit: MPEG audio, AC-3,
// DTS, AAC and Vorbis go to the decoders on their own libraries, anything
// else to the libavcodec decoder. 16-bit PCM comes out.
class CPreviewAudioDecoder final : public CPreviewFilterShell {
 public:
  CPreviewAudioDecoder(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CPreviewAudioDecoder() override;

  // The decoder now chosen (null before the first connection).
  CTransformFilter* Decoder() const { return decoder_.load(); }
  // Makes sure the chosen decoder takes this type, choosing anew when the
  // one held does not and is connected nowhere.
  HRESULT PrepareFor(const CMediaType& mt);
  // S_OK when some decoder of the kit takes the type.
  static HRESULT Accepts(const AM_MEDIA_TYPE* mt);

 protected:
  std::vector<ComPtr<IPin>> VisiblePins() override;

 private:
  friend class CPreviewAudioInputPin;
  CPreviewAudioInputPin input_;
  // Changes only while stopped and unconnected, so streaming threads read it bare.
  std::atomic<CTransformFilter*> decoder_{nullptr};
};
