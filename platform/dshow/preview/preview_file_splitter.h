#pragma once

#include <string>

#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/preview/preview_filter_shell.h"

// Source and splitter in one filter: IFileSourceFilter::Load opens the file
// and its output pins are the file's streams (the libavformat splitter's),
// video streams before sound streams.
// The file reader sits behind the splitter's input, which is not shown; the
// reader holds nothing of this filter, so the pair forms no reference cycle.
class CPreviewFileSplitter final : public CPreviewFilterShell, public IFileSourceFilter {
 public:
  CPreviewFileSplitter(const CLSID& clsid, IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Fails for a file that cannot be opened or holds no stream the splitter
  // can offer; then nothing stays loaded and another Load may follow.
  HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) override;
  HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) override;

 protected:
  std::vector<ComPtr<IPin>> VisiblePins() override;

 private:
  ComPtr<IBaseFilter> reader_;
  std::wstring fileName_;
  CMediaType type_;
};
