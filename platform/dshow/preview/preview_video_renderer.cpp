/*
 * Accepts planar 4:2:0 video, converts each sample to BGRA with a cached swscale context, and
 * publishes it as the latest picture. SourceOf turns a media type into a Source (size, chroma
 * order, shape). DoRenderSample picks the target size through TargetSize, places the picture with
 * Fit, draws into work_, and swaps it into picture_ under pictureLock_, so IPreviewPicture readers
 * only see whole frames. Window properties sit under windowLock_; of them, only the owner and size
 * change rendering.
 */
#include "platform/dshow/preview/preview_video_renderer.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

CPreviewVideoRenderer::CPreviewVideoRenderer(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(clsid, outer, hr) {}

CPreviewVideoRenderer::~CPreviewVideoRenderer() { Stop(); }

HRESULT CPreviewVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IVideoWindow::kIid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IPreviewPicture::kIid) return GetInterface(static_cast<IPreviewPicture*>(this), ppv);
  return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

// A type is rejected if it is not video, not I420, IYUV or YV12, has no usable VideoInfo or
// VideoInfo2 block, or has a side outside 1..kMaxSide.
bool CPreviewVideoRenderer::SourceOf(const CMediaType& mt, Source* source) {
  if (!(mt.majortype == MEDIATYPE_Video)) return false;
  bool planar = mt.subtype == MEDIASUBTYPE_I420 || mt.subtype == MEDIASUBTYPE_IYUV || mt.subtype == MEDIASUBTYPE_YV12;
  if (!planar) return false;
  const BITMAPINFOHEADER* bih = nullptr;
  if (mt.formattype == FORMAT_VideoInfo && mt.FormatAs<VIDEOINFOHEADER>())
    bih = &mt.FormatAs<VIDEOINFOHEADER>()->bmiHeader;
  else if (mt.formattype == FORMAT_VideoInfo2 && mt.FormatAs<VIDEOINFOHEADER2>())
    bih = &mt.FormatAs<VIDEOINFOHEADER2>()->bmiHeader;
  if (!bih) return false;
  // Planar pictures are always top-down; a negative height says the same.
  LONG height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
  if (bih->biWidth <= 0 || height <= 0 || bih->biWidth > kMaxSide || height > kMaxSide) return false;
  source->width = bih->biWidth;
  source->height = height;
  source->swapChroma = mt.subtype == MEDIASUBTYPE_YV12;
  // The picture's shape as shown: the stated one (a DVD's 16:9 on 720 x 480
  // pixels), else its pixels' own.
  source->aspectX = source->width;
  source->aspectY = source->height;
  if (mt.formattype == FORMAT_VideoInfo2) {
    const VIDEOINFOHEADER2* vih2 = mt.FormatAs<VIDEOINFOHEADER2>();
    // A stated aspect is used only when both parts are within 1..65535. For 720 x 480 stating 16:9
    // the shape is 16:9; without a stated aspect it is 720:480.
    if (vih2->dwPictAspectRatioX > 0 && vih2->dwPictAspectRatioY > 0 && vih2->dwPictAspectRatioX <= 0xFFFF &&
        vih2->dwPictAspectRatioY <= 0xFFFF) {
      source->aspectX = static_cast<LONG>(vih2->dwPictAspectRatioX);
      source->aspectY = static_cast<LONG>(vih2->dwPictAspectRatioY);
    }
  }
  return true;
}

// Example: a 640 x 480 area at 16:9. byHeight = (15360 + 9) / 18 = 853, which is wider than 640.
// So the height is (11520 + 16) / 32 = 360, giving {0, 60, 640, 360}.
CPreviewVideoRenderer::Placement CPreviewVideoRenderer::Fit(LONG width, LONG height, LONG aspectX, LONG aspectY) {
  Placement place{0, 0, width, height};
  // Degenerate input gets the whole area unchanged.
  if (width <= 0 || height <= 0 || aspectX <= 0 || aspectY <= 0) return place;
  // Widest picture of the shape that the area holds, centred; the rest is bars.
  const long long byHeight = (2LL * height * aspectX + aspectY) / (2LL * aspectY);  // rounded
  if (byHeight <= width) {
    // The floor of 1 keeps an extreme shape from giving a zero side.
    place.width = static_cast<LONG>(std::max<long long>(1, byHeight));
  } else {
    place.height = static_cast<LONG>(std::max<long long>(1, (2LL * width * aspectY + aspectX) / (2LL * aspectX)));
  }
  place.left = (width - place.width) / 2;
  place.top = (height - place.height) / 2;
  return place;
}

HRESULT CPreviewVideoRenderer::CheckMediaType(const CMediaType& mt) {
  Source source;
  // The type is parsed into a throwaway Source, so checking a type leaves the current one alone.
  return SourceOf(mt, &source) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CPreviewVideoRenderer::SetMediaType(const CMediaType& mt) {
  return SourceOf(mt, &source_) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

bool CPreviewVideoRenderer::TargetSize(const Source& source, int* width, int* height) {
  std::lock_guard lock(windowLock_);
  // The window size is used only when an owner is set and both sides are positive. With an owner
  // but width 0, the picture stays at the source size with no bars.
  if (owner_ && width_ > 0 && height_ > 0) {
    *width = width_;
    *height = height_;
    return true;
  }
  *width = source.width;
  *height = source.height;
  return false;
}

HRESULT CPreviewVideoRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  // A type change carried by the sample applies from this sample on.
  AM_MEDIA_TYPE* changed = nullptr;
  // Anything but S_OK, including S_FALSE for no change, keeps the current type.
  if (sample->GetMediaType(&changed) == S_OK && changed) {
    Source next;
    bool usable = SourceOf(CMediaType(*changed), &next);
    DeleteMediaType(changed);
    // An unusable new type rejects this sample and leaves source_ as it was.
    if (!usable) return VFW_E_TYPE_NOT_ACCEPTED;
    source_ = next;
  }
  const Source source = source_;
  // A width of 0 means no type has been set yet.
  if (source.width <= 0) return VFW_E_NOT_CONNECTED;
  BYTE* data = nullptr;
  // A sample with no buffer is dropped, but still reports S_OK.
  if (FAILED(sample->GetPointer(&data)) || !data) return S_OK;
  const long long length = sample->GetActualDataLength();

  // Rows padded to 4 bytes as the decoders lay them out; unpadded rows when
  // the sample is too short for that. Shorter still: the sample is dropped.
  const int chromaHeight = (source.height + 1) / 2;
  // Example at 350 x 240: padded strides 352 and 176 need 84480 + 42240 = 126720 bytes. Unpadded
  // strides 350 and 175 need 126000 bytes.
  int lumaStride = (source.width + 3) & ~3;
  int chromaStride = lumaStride / 2;
  auto needed = [&] { return 1LL * lumaStride * source.height + 2LL * chromaStride * chromaHeight; };
  if (needed() > length) {
    lumaStride = source.width;
    chromaStride = (source.width + 1) / 2;
  }
  if (needed() > length) return S_OK;

  const std::uint8_t* luma = data;
  // The planes follow in the order Y, first chroma, second chroma. YV12 stores V first, so
  // swapping hands the scaler Y, U, V.
  const std::uint8_t* first = luma + static_cast<std::ptrdiff_t>(lumaStride) * source.height;
  const std::uint8_t* second = first + static_cast<std::ptrdiff_t>(chromaStride) * chromaHeight;
  const std::uint8_t* planes[4] = {luma, source.swapChroma ? second : first, source.swapChroma ? first : second,
                                   nullptr};
  const int strides[4] = {lumaStride, chromaStride, chromaStride, 0};

  int width = 0, height = 0;
  // In a window the picture keeps its shape, with black bars beside or
  // above and below it; without one it is the source's own picture.
  const bool inWindow = TargetSize(source, &width, &height);
  // Outside a window, the placement is the whole picture at the source size.
  const Placement place = inWindow ? Fit(width, height, source.aspectX, source.aspectY)
                                   : Placement{0, 0, width, height};
  // The cached context is reused or freed and replaced by the call.
  scaler_.reset(sws_getCachedContext(scaler_.release(), source.width, source.height, AV_PIX_FMT_YUV420P, place.width,
                                     place.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  // If the scaler cannot be made, the frame is dropped.
  if (!scaler_) return S_OK;
  // The scaler writes whole vector blocks, so past a row's last pixel: it
  // draws into rows of its own, padded, and the rows are copied into place.
  const int scaledStride = (place.width + 15) & ~15;
  // Strides are rounded up to 16 pixels (853 becomes 864), and one spare row takes the overrun
  // past the last row.
  scaled_.resize(static_cast<std::size_t>(scaledStride) * (place.height + 1));
  std::uint8_t* out[4] = {reinterpret_cast<std::uint8_t*>(scaled_.data()), nullptr, nullptr, nullptr};
  // The scaled buffer holds 32-bit pixels, so its byte stride is four times the pixel stride.
  const int outStrides[4] = {scaledStride * 4, 0, 0, 0};
  // The whole source height is converted in a single call.
  sws_scale(scaler_.get(), planes, strides, 0, source.height, out, outStrides);
  // The bars come from this black fill. For {0, 60, 640, 360} in 640 x 480, rows 0 to 59 and 420
  // to 479 stay black.
  work_.assign(static_cast<std::size_t>(width) * height, kBlack);
  for (LONG y = 0; y < place.height; ++y) {
    const std::uint32_t* row = scaled_.data() + static_cast<std::size_t>(y) * scaledStride;
    std::copy(row, row + place.width, work_.data() + static_cast<std::size_t>(place.top + y) * width + place.left);
  }
  {
    std::lock_guard lock(pictureLock_);
    // After the swap, the previous picture's buffer becomes work_ for the next frame, and readers
    // never see one half drawn.
    picture_.swap(work_);
    pictureWidth_ = width;
    pictureHeight_ = height;
  }
  // frames_ is atomic, so GetFrameCount reads it without a lock.
  ++frames_;
  return S_OK;
}

HRESULT CPreviewVideoRenderer::GetPictureSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  std::lock_guard lock(pictureLock_);
  *width = pictureWidth_;
  *height = pictureHeight_;
  return S_OK;
}

HRESULT CPreviewVideoRenderer::GetPicture(LONG* width, LONG* height, std::vector<std::uint32_t>* pixels) {
  if (!width || !height || !pixels) return E_POINTER;
  std::lock_guard lock(pictureLock_);
  *width = pictureWidth_;
  *height = pictureHeight_;
  *pixels = picture_;
  // The picture is copied whole under the lock.
  return picture_.empty() ? S_FALSE : S_OK;
}

HRESULT CPreviewVideoRenderer::GetFrameCount(ULONG* count) {
  if (!count) return E_POINTER;
  *count = frames_;
  return S_OK;
}

// Window properties: recorded as given.

#define GET_WINDOW_VALUE(out, member) \
  if (!(out)) return E_POINTER;       \
  std::lock_guard lock(windowLock_);  \
  *(out) = member;                    \
  return S_OK;

// The PUT macro stores without checking. Width and height are written by hand below because they
// are range-checked.
#define PUT_WINDOW_VALUE(member, value) \
  std::lock_guard lock(windowLock_);    \
  member = value;                       \
  return S_OK;

HRESULT CPreviewVideoRenderer::put_WindowStyle(LONG style) { PUT_WINDOW_VALUE(style_, style) }
HRESULT CPreviewVideoRenderer::get_WindowStyle(LONG* style) { GET_WINDOW_VALUE(style, style_) }
// Any nonzero value is stored as OATRUE.
HRESULT CPreviewVideoRenderer::put_Visible(LONG visible) { PUT_WINDOW_VALUE(visible_, visible ? OATRUE : OAFALSE) }
HRESULT CPreviewVideoRenderer::get_Visible(LONG* visible) { GET_WINDOW_VALUE(visible, visible_) }
HRESULT CPreviewVideoRenderer::put_Left(LONG left) { PUT_WINDOW_VALUE(left_, left) }
HRESULT CPreviewVideoRenderer::get_Left(LONG* left) { GET_WINDOW_VALUE(left, left_) }
HRESULT CPreviewVideoRenderer::put_Top(LONG top) { PUT_WINDOW_VALUE(top_, top) }
HRESULT CPreviewVideoRenderer::get_Top(LONG* top) { GET_WINDOW_VALUE(top, top_) }
HRESULT CPreviewVideoRenderer::get_Width(LONG* width) { GET_WINDOW_VALUE(width, width_) }
HRESULT CPreviewVideoRenderer::get_Height(LONG* height) { GET_WINDOW_VALUE(height, height_) }
// A nonzero owner switches TargetSize to the window's size on the next sample.
HRESULT CPreviewVideoRenderer::put_Owner(OAHWND owner) { PUT_WINDOW_VALUE(owner_, owner) }
HRESULT CPreviewVideoRenderer::get_Owner(OAHWND* owner) { GET_WINDOW_VALUE(owner, owner_) }
HRESULT CPreviewVideoRenderer::put_MessageDrain(OAHWND drain) { PUT_WINDOW_VALUE(drain_, drain) }
HRESULT CPreviewVideoRenderer::get_MessageDrain(OAHWND* drain) { GET_WINDOW_VALUE(drain, drain_) }

#undef GET_WINDOW_VALUE
#undef PUT_WINDOW_VALUE

// A width of 0 is allowed, and it makes TargetSize fall back to the source size.
HRESULT CPreviewVideoRenderer::put_Width(LONG width) {
  if (width < 0 || width > kMaxSide) return E_INVALIDARG;
  std::lock_guard lock(windowLock_);
  width_ = width;
  return S_OK;
}

HRESULT CPreviewVideoRenderer::put_Height(LONG height) {
  if (height < 0 || height > kMaxSide) return E_INVALIDARG;
  std::lock_guard lock(windowLock_);
  height_ = height;
  return S_OK;
}

HRESULT CPreviewVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  // All four values are checked before any is stored, so a rejected call changes nothing; left and
  // top are not limited.
  if (width < 0 || width > kMaxSide || height < 0 || height > kMaxSide) return E_INVALIDARG;
  std::lock_guard lock(windowLock_);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  return S_OK;
}

HRESULT CPreviewVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  std::lock_guard lock(windowLock_);
  *left = left_;
  *top = top_;
  *width = width_;
  *height = height_;
  return S_OK;
}
