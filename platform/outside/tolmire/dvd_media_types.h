#pragma once

#include "platform/dshow/base/media_type.h"

// The class ids of the DVD graph's filters and the media types that pass
// between them: the navigator's two streams and the decoders' pictures.
// Values only; any thread.

namespace tolmire {

// Class ids of the DVD graph's own filters.
inline constexpr CLSID CLSID_DvdNavigator = MakeGuid("{4C1D6E20-93A7-4B58-A1F2-7E0C3D5B9A01}");
inline constexpr CLSID CLSID_DvdVideoDecoder = MakeGuid("{4C1D6E21-93A7-4B58-A1F2-7E0C3D5B9A01}");
inline constexpr CLSID CLSID_DvdAudioDecoder = MakeGuid("{4C1D6E22-93A7-4B58-A1F2-7E0C3D5B9A01}");
inline constexpr CLSID CLSID_DvdVideoRenderer = MakeGuid("{4C1D6E23-93A7-4B58-A1F2-7E0C3D5B9A01}");
inline constexpr CLSID CLSID_DvdAudioRenderer = MakeGuid("{4C1D6E24-93A7-4B58-A1F2-7E0C3D5B9A01}");

// The navigator's sound output: the chosen sound substream, each sample led
// by the substream id that names its coding (0x80+n AC-3, 0x88+n DTS,
// 0xA0+n LPCM with its 7-byte header, 0xC0+n MPEG audio), so that a switch
// of stream or coding travels with the data.
inline constexpr GUID MEDIASUBTYPE_DvdSoundSubstream = MakeGuid("{4C1D6E30-93A7-4B58-A1F2-7E0C3D5B9A01}");

// MPEG-2 video elementary stream, the navigator's picture output.
CMediaType DvdVideoStreamType();
CMediaType DvdSoundSubstreamType();
// Contiguous planar 4:2:0 (I420, no row padding) with the display aspect.
CMediaType PlanarPictureType(int width, int height, int aspectX, int aspectY, REFERENCE_TIME frameTime);
// Width, height and aspect of a PlanarPictureType; false for anything else.
bool ReadPlanarPictureType(const CMediaType& mt, int* width, int* height, int* aspectX, int* aspectY);

}  // namespace tolmire
