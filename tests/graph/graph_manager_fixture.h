/*
 * Supplies the pieces graph-manager tests build from: media type and class GUIDs that no
 * registered filter knows, a one-in one-out transform, a filter with named output pins that each
 * offer types the test picks, and a manager whose transform and source descriptor lists the test
 * fills. ManagerHolder keeps a new TestManager reachable both as its own class and through a graph
 * interface pointer. AddToGraph puts a test-made filter into that graph. FilterNames reads back
 * the names of the filters in a graph, so a test can compare them with the ones it expects.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/graph_manager.h"
#include "graph/graph_routines.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/base/transform_filter.h"
#include "tests/platform/dshow/test_filters.h"

// Media types no registered filter knows, so that only the descriptors a
// test adds can take them.
inline constexpr GUID kSubA = MakeGuid("{5E1F1001-0000-4000-8000-00000000C0DE}");
inline constexpr GUID kSubB = MakeGuid("{5E1F1002-0000-4000-8000-00000000C0DE}");
inline constexpr GUID kSubC = MakeGuid("{5E1F1003-0000-4000-8000-00000000C0DE}");
inline constexpr CLSID kTransformX = MakeGuid("{5E1F1101-0000-4000-8000-00000000C0DE}");
inline constexpr CLSID kTransformY = MakeGuid("{5E1F1102-0000-4000-8000-00000000C0DE}");
inline constexpr CLSID kMultiOutputClass = MakeGuid("{5E1F1103-0000-4000-8000-00000000C0DE}");

// Takes one type in and offers one type out.
class TestTransform final : public CTransformFilter {
 public:
  TestTransform(const CLSID& clsid, const GUID& in, const GUID& out, const GUID& major = MEDIATYPE_Video)
      : CTransformFilter(clsid), major_(major), in_(in), out_(out) {}
  // Only the exact major type and input subtype are accepted.
  HRESULT CheckInputType(const CMediaType& mt) override {
    return mt.majortype == major_ && mt.subtype == in_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The input type is ignored here; only the output subtype decides.
  HRESULT CheckTransform(const CMediaType&, const CMediaType& out) override {
    return out.subtype == out_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Exactly one output type is offered, at position 0; any other position ends the enumeration.
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = CMediaType(major_, out_);
    return S_OK;
  }
  // One 16-byte buffer is asked for; the result of SetProperties is returned, and the granted
  // sizes are not checked.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    props->cBuffers = 1;
    props->cbBuffer = 16;
    ALLOCATOR_PROPERTIES actual{};
    return alloc->SetProperties(props, &actual);
  }
  // Samples are dropped, since these tests exercise graph building rather than data flow.
  HRESULT Receive(IMediaSample*) override { return S_OK; }

 private:
  GUID major_, in_, out_;
};

// A filter with named output pins, each offering its own types.
class MultiOutputFilter final : public CBaseFilter {
 public:
  class Pin final : public CQueuedOutputPin {
   public:
    Pin(MultiOutputFilter* filter, std::wstring name, std::vector<CMediaType> types)
        : CQueuedOutputPin(filter, std::move(name)), types_(std::move(types)) {}
    // Only the major type and subtype are compared, and S_FALSE means no match. For example, a pin
    // offering (Video, kSubA) accepts any Video/kSubA type whatever its format block.
    HRESULT CheckMediaType(const CMediaType& mt) override {
      for (const CMediaType& t : types_)
        if (t.majortype == mt.majortype && t.subtype == mt.subtype) return S_OK;
      return S_FALSE;
    }
    // Positions index the types in the order given. With two types, positions 0 and 1 return S_OK,
    // and 2 or -1 return VFW_S_NO_MORE_ITEMS.
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos < 0 || pos >= static_cast<int>(types_.size())) return VFW_S_NO_MORE_ITEMS;
      *mt = types_[pos];
      return S_OK;
    }

   private:
    std::vector<CMediaType> types_;
  };

  explicit MultiOutputFilter(const CLSID& clsid = kMultiOutputClass) : CBaseFilter(clsid) {}
  void AddPin(const std::wstring& name, std::vector<CMediaType> types) {
    pins_.push_back(std::make_unique<Pin>(this, name, std::move(types)));
  }
  int GetPinCount() override { return static_cast<int>(pins_.size()); }
  CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? pins_[n].get() : nullptr; }
  // n must be a valid pin index.
  IPin* Out(int n) { return pins_[n].get(); }

 private:
  std::vector<std::unique_ptr<Pin>> pins_;
};

// A graph manager whose descriptor lists a test fills.
class TestManager final : public CFGManager {
 public:
  void AddTransform(std::unique_ptr<CFGFilter> descriptor) { transforms_.push_back(std::move(descriptor)); }
  void AddSource(std::unique_ptr<CFGFilter> descriptor) { sources_.push_back(std::move(descriptor)); }
};

// Holds a new manager; the test reaches its members through manager.
struct ManagerHolder {
  // The graph pointer and manager both point at the same object, so a test can fill the descriptor
  // lists through manager and build through graph.
  ManagerHolder() : manager(new TestManager()), graph(static_cast<IGraphBuilder2*>(manager)) {}
  TestManager* manager;
  ComPtr<IGraphBuilder2> graph;
};

// Adds a filter made by the test to the graph (the graph takes a reference).
template <class F>
F* AddToGraph(IGraphBuilder2* graph, F* filter, const wchar_t* name) {
  // The returned pointer is the one passed in; it stays usable only while something, such as the
  // graph, still holds the filter.
  ComPtr<IBaseFilter> hold(static_cast<IBaseFilter*>(filter));
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(filter, name)));
  return filter;
}

// Names come back in the order ListFilters yields the filters.
inline std::vector<std::wstring> FilterNames(IFilterGraph* graph) {
  std::vector<std::wstring> names;
  for (const ComPtr<IBaseFilter>& f : ListFilters(graph)) names.push_back(FilterNameOf(f.Get()));
  return names;
}
