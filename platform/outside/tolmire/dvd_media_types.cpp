/*
 * Builds the media types that pass between the DVD graph's filters. The two navigator stream types
 * carry no format block. The planar picture type fills a VIDEOINFOHEADER2, and
 * ReadPlanarPictureType reads its size and aspect back out.
 */
#include "platform/outside/tolmire/dvd_media_types.h"

namespace tolmire {

CMediaType DvdVideoStreamType() {
  CMediaType mt(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO);
  mt.formattype = FORMAT_None;
  return mt;
}

CMediaType DvdSoundSubstreamType() {
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_DvdSoundSubstream);
  mt.formattype = FORMAT_None;
  return mt;
}

CMediaType PlanarPictureType(int width, int height, int aspectX, int aspectY, REFERENCE_TIME frameTime) {
  CMediaType mt(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  mt.formattype = FORMAT_VideoInfo2;
  mt.bFixedSizeSamples = TRUE;
  // I420 stores 12 bits per pixel: a full luma plane plus two quarter-size chroma planes, so
  // 720x576 gives 414720 * 3 / 2 = 622080 bytes.
  mt.lSampleSize = ULONG(width) * height * 3 / 2;
  auto* vih = reinterpret_cast<VIDEOINFOHEADER2*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
  // If the format buffer cannot be allocated, the type goes back with no header filled in.
  if (!vih) return mt;
  vih->rcSource = {0, 0, width, height};
  vih->rcTarget = vih->rcSource;
  vih->AvgTimePerFrame = frameTime;
  vih->dwPictAspectRatioX = DWORD(aspectX);
  vih->dwPictAspectRatioY = DWORD(aspectY);
  vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih->bmiHeader.biWidth = width;
  vih->bmiHeader.biHeight = height;
  vih->bmiHeader.biPlanes = 1;
  vih->bmiHeader.biBitCount = 12;
  // The FOURCC for the compression field is the first field of the subtype GUID.
  vih->bmiHeader.biCompression = MEDIASUBTYPE_I420.Data1;
  vih->bmiHeader.biSizeImage = mt.lSampleSize;
  return mt;
}

bool ReadPlanarPictureType(const CMediaType& mt, int* width, int* height, int* aspectX, int* aspectY) {
  if (!(mt.majortype == MEDIATYPE_Video) || !(mt.subtype == MEDIASUBTYPE_I420) ||
      !(mt.formattype == FORMAT_VideoInfo2))
    return false;
  const VIDEOINFOHEADER2* vih = mt.FormatAs<VIDEOINFOHEADER2>();
  // Negative heights, which mean top-down bitmaps, are rejected along with zero sizes.
  if (!vih || vih->bmiHeader.biWidth <= 0 || vih->bmiHeader.biHeight <= 0) return false;
  *width = vih->bmiHeader.biWidth;
  *height = vih->bmiHeader.biHeight;
  *aspectX = int(vih->dwPictAspectRatioX);
  *aspectY = int(vih->dwPictAspectRatioY);
  return true;
}

}  // namespace tolmire
