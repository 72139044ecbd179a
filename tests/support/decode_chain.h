#pragma once

// A decoding graph built by hand, without the graph manager:
//   file -> source -> splitter -> video decoder -> video sink
//                             \-> audio decoder -> audio sink
#include <functional>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/base/media_guids.h"

// sinkInput(isVideo) puts the sink for a stream in the graph and returns its
// input pin; it is asked once for each stream the file has.
inline HRESULT BuildDecodeChain(IFilterGraph* graph, const std::string& path,
                                const std::function<IPin*(bool isVideo)>& sinkInput) {
  RegisterMediaGraphClasses();
  ComPtr<IBaseFilter> source, splitter, videoDecoder, audioDecoder;
  CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid());
  CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid());
  CoCreateInstance(CLSID_AvVideoDecoder, nullptr, CLSCTX_ALL, IBaseFilter::kIid, videoDecoder.PutVoid());
  CoCreateInstance(CLSID_AvAudioDecoder, nullptr, CLSCTX_ALL, IBaseFilter::kIid, audioDecoder.PutVoid());
  HRESULT hr = source.As<IFileSourceFilter>()->Load(Utf8ToWide(path).c_str(), nullptr);
  if (FAILED(hr)) return hr;
  graph->AddFilter(source.Get(), L"source");
  graph->AddFilter(splitter.Get(), L"splitter");
  hr = graph->ConnectDirect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr);
  if (FAILED(hr)) return hr;
  for (const ComPtr<IPin>& out : ListPins(splitter.Get())) {
    PIN_DIRECTION dir;
    out->QueryDirection(&dir);
    if (dir != PINDIR_OUTPUT) continue;
    const bool isVideo = ListMediaTypes(out.Get())[0].majortype == MEDIATYPE_Video;
    IBaseFilter* decoder = isVideo ? videoDecoder.Get() : audioDecoder.Get();
    graph->AddFilter(decoder, isVideo ? L"video decoder" : L"audio decoder");
    IPin* sink = sinkInput(isVideo);
    auto decoderPins = ListPins(decoder);
    hr = graph->ConnectDirect(out.Get(), decoderPins[0].Get(), nullptr);
    if (SUCCEEDED(hr)) hr = graph->ConnectDirect(decoderPins[1].Get(), sink, nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
