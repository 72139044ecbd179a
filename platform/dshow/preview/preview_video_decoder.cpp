/*
 * Builds a shell for a decoder class id and adopts a CAvVideoDecoder aggregated under the shell's
 * owner, returning any failure through hr.
 */
#include "platform/dshow/preview/preview_video_decoder.h"

#include "platform/dshow/av/av_video_decoder.h"

CPreviewVideoDecoder::CPreviewVideoDecoder(const CLSID& clsid, IUnknown* outer, HRESULT* hr)
    : CPreviewFilterShell(clsid, outer) {
  HRESULT result = S_OK;
  auto* decoder = new CAvVideoDecoder(GetOwner(), &result);
  if (SUCCEEDED(result)) {
    result = AdoptInner(decoder);
  } else {
    // Never adopted: free it through its own count.
    decoder->NonDelegatingAddRef();
    decoder->NonDelegatingRelease();
  }
  // At construction the shell is stopped, so for a decoder that was built, AdoptInner's result
  // here is S_OK.
  if (hr) *hr = result;
}
