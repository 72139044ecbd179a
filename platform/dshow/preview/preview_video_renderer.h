#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/av/av_handles.h"
#include "platform/dshow/base/renderer_base.h"

// The latest picture of a preview renderer, for the window layer to show.
struct IPreviewPicture : IUnknown {
  static constexpr IID kIid = MakeGuid("{B1E7C3A2-5D49-4F0E-8A61-3C2F9D7E4B15}");
  // Size of the latest picture; 0 x 0 before the first one.
  virtual HRESULT GetPictureSize(LONG* width, LONG* height) = 0;
  // Copies the latest picture: width x height pixels, rows top-down, each
  // pixel 0xAARRGGBB (bytes B, G, R, A in memory, A = 255). S_FALSE and an
  // empty picture before the first frame.
  virtual HRESULT GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) = 0;
  // Pictures drawn since the filter was made.
  virtual HRESULT GetFrameCount(ULONG* count) = 0;
};

// The preview's picture output: takes planar 4:2:0 pictures (I420, IYUV,
// YV12), waits for each one's time on the graph's reference clock, then
// draws it into an off-screen RGB32 picture. The picture has the size given
// through IVideoWindow once an owner window is set, the source's otherwise.
// In an owner's window the source keeps its shape (the picture aspect a
// VIDEOINFOHEADER2 states, else its pixels' width to height): it is scaled
// to the largest size of that shape the window holds, centred, and the
// rest of the window's picture is black (letterbox or pillarbox).
// The window properties are only recorded: showing the picture is the
// window layer's business.
class CPreviewVideoRenderer final : public CBaseRenderer, public IVideoWindow, public IPreviewPicture {
 public:
  // Largest picture side accepted through IVideoWindow.
  static constexpr LONG kMaxSide = 16384;

  CPreviewVideoRenderer(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CPreviewVideoRenderer() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;

  // IVideoWindow
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT put_Left(LONG left) override;
  HRESULT get_Left(LONG* left) override;
  HRESULT put_Width(LONG width) override;
  HRESULT get_Width(LONG* width) override;
  HRESULT put_Top(LONG top) override;
  HRESULT get_Top(LONG* top) override;
  HRESULT put_Height(LONG height) override;
  HRESULT get_Height(LONG* height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT get_MessageDrain(OAHWND* drain) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;

  // IPreviewPicture
  HRESULT GetPictureSize(LONG* width, LONG* height) override;
  HRESULT GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) override;
  HRESULT GetFrameCount(ULONG* count) override;

  // Where a picture of the shape aspectX : aspectY goes in a width x height
  // area: the largest that fits, centred.
  struct Placement {
    LONG left, top, width, height;
  };
  static Placement Fit(LONG width, LONG height, LONG aspectX, LONG aspectY);

 private:
  struct Source {
    int width = 0, height = 0;
    bool swapChroma = false;  // YV12: V before U
    LONG aspectX = 0, aspectY = 0;  // the shape shown
  };
  static constexpr std::uint32_t kBlack = 0xFF000000;
  static bool SourceOf(const CMediaType& mt, Source* source);
  // The picture's size; true when it is an owner window's.
  bool TargetSize(const Source& source, int* width, int* height);

  // Streaming thread only.
  Source source_;
  av::ScalerPtr scaler_;
  std::vector<std::uint32_t> scaled_;
  std::vector<std::uint32_t> work_;

  std::mutex pictureLock_;
  std::vector<std::uint32_t> picture_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  std::atomic<ULONG> frames_{0};

  std::mutex windowLock_;
  LONG style_ = 0, visible_ = OAFALSE;
  LONG left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  OAHWND owner_ = 0, drain_ = 0;
};
