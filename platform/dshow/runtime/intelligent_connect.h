#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/dshow/runtime/filter_mapper.h"

// Intelligent connect of the system filter graph. An output pin is joined
// to an input pin directly or through registered filters that take one of
// its media types, highest merit first, each added under its registered
// name. Rendering a pin tries the free input pins of filters already in the
// graph first, then registered filters, and goes on from each filter's
// outputs until filters without outputs (renderers) end every stream. A filter class already
// upstream of the pin is not tried again, and the chain is at most
// kMaxDepth filters deep. Whatever an attempt added or connected is undone
// when it fails.
//
// Works through the graph's own IFilterGraph operations on the caller's
// thread; the graph holds its lock across the calls and outlives the object.
class IntelligentConnect {
 public:
  static constexpr int kMaxDepth = 8;

  explicit IntelligentConnect(IFilterGraph* graph);

  // Joins out to in (directly or through filters); with in null, renders
  // out (VFW_S_PARTIAL_RENDER when a stream further down found no way).
  // VFW_E_CANNOT_CONNECT / VFW_E_CANNOT_RENDER when nothing works.
  HRESULT Connect(IPin* out, IPin* in);
  // Renders every free output pin whose name does not start with "~":
  // S_OK when every stream was, VFW_S_PARTIAL_RENDER when some were,
  // VFW_E_CANNOT_RENDER when none was (S_OK for a filter without any).
  HRESULT RenderOutputs(IBaseFilter* filter);
  // Connects out straight to a renderer already in the graph.
  HRESULT RenderToExistingRenderers(IPin* out);

 private:
  struct Step {
    ComPtr<IBaseFilter> added;  // a filter this object put into the graph
    ComPtr<IPin> connected;     // or an output pin it connected
  };

  HRESULT ConnectAt(IPin* out, IPin* in, int depth);
  HRESULT RenderOutputsAt(IBaseFilter* filter, int depth);
  // After out reached the filter: on to in, or render its outputs.
  HRESULT GoOnFrom(IBaseFilter* filter, IPin* in, int depth);
  // Connects out to the filter's first free input pin that takes it.
  bool ConnectToFilter(IPin* out, IBaseFilter* filter);
  HRESULT TryRegistered(IPin* out, IPin* in, int depth);
  void Undo(std::size_t mark);

  IFilterGraph* graph_;
  ComPtr<IFilterMapper2> mapper_;
  std::vector<Step> journal_;
};
