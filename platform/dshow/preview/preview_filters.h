#pragma once

#include "platform/com/guid.h"

// Class ids of the outside filters the preview graph loads. This system has
// none of them installed; the filter kit answers each id with a stand-in
// (see RegisterPreviewFilterClasses).
inline constexpr CLSID CLSID_PreviewSplitter = MakeGuid("{1365BE7A-C86A-473C-9A41-C0A6E82C9FA3}");
inline constexpr CLSID CLSID_PreviewVideoDecoderA = MakeGuid("{3EAE534B-A98F-4452-8F2A-4BCA1CD4F319}");
inline constexpr CLSID CLSID_PreviewVideoDecoderB = MakeGuid("{212690FB-83E5-4526-8FD7-74478B7939CD}");
inline constexpr CLSID CLSID_PreviewVideoDecoderC = MakeGuid("{04FE9017-F873-410E-871E-AB91661A4EF7}");
inline constexpr CLSID CLSID_PreviewAudioDecoder = MakeGuid("{3D446B6F-71DE-4437-BE15-8CE47174340F}");
inline constexpr CLSID CLSID_PreviewAudioRenderer = MakeGuid("{79376820-07D0-11CF-A24D-0020AFD79767}");
inline constexpr CLSID CLSID_PreviewVideoRenderer = MakeGuid("{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}");

// Registers the stand-ins with the class registry: the file splitter, the
// libavcodec video decoder under each of the three decoder ids, the audio
// decoder over the kit's decoders, and the two renderers.
void RegisterPreviewFilterClasses();
