#pragma once

#include "platform/av/av_handles.h"
#include "platform/dshow/av/av_decoder_context.h"
#include "platform/dshow/base/transform_filter.h"

// Planar 4:2:0 picture layout handed downstream: rows of the luma plane
// padded to a multiple of 4 bytes, chroma rows half that, planes packed
// one after another (what the renderers expect of I420 and YV12).
struct PlanarLayout {
  int width = 0, height = 0;
  int lumaStride = 0, chromaStride = 0, chromaHeight = 0;
  static PlanarLayout For(int width, int height);
  int Size() const { return lumaStride * height + 2 * chromaStride * chromaHeight; }
};

// Video decoder on libavcodec: compressed video in, I420 (or YV12) out.
// Frames before the segment start or at/after its stop are dropped, so a
// seek yields exactly the asked range.
class CAvVideoDecoder final : public CTransformFilter {
 public:
  explicit CAvVideoDecoder(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CAvVideoDecoder() override;

  HRESULT CheckInputType(const CMediaType& mt) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  void Flush() override;

 private:
  HRESULT DrainFrames();
  HRESULT DeliverFrame(AVFrame* frame);
  bool InputGeometry(int* width, int* height, REFERENCE_TIME* frameTime) const;

  AvDecoderContext decoder_;
  av::FramePtr frame_;
  av::ScalerPtr scaler_;
  REFERENCE_TIME lastStart_ = 0;
  bool haveLast_ = false;
  bool discontinuity_ = true;
};
