#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graph/filter_descriptors.h"
#include "graph/graph_builder_interfaces.h"
#include "graph/stream_dead_ends.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/filter_mapper.h"

// The converter's graph manager: wraps the system filter graph (aggregated)
// and builds graphs itself, from the candidate descriptors its derived
// classes put into its source and transform lists, the filters registered
// with the system and the filters already in the graph. Everything that is
// not about building (running, seeking, events, clocks) goes straight to the
// inner graph. One re-entrant lock guards every operation.
class CFGManager : public CUnknown, public IGraphBuilder2, public IGraphBuilderDeadEnd {
 public:
  CFGManager();
  ~CFGManager() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** filters) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;

  // IGraphBuilder
  HRESULT Connect(IPin* out, IPin* in) override;
  HRESULT Render(IPin* out) override;
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;
  HRESULT SetLogFile(LONG_PTR file) override;
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;

  // IFilterGraph2
  HRESULT AddSourceFilterForMoniker(IMoniker* moniker, IUnknown* ctx, LPCWSTR filterName,
                                    IBaseFilter** filter) override;
  HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) override;
  HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) override;

  // IGraphBuilder2
  HRESULT PinHasDirection(IPin* pin, int direction) override;
  HRESULT PinIsConnected(IPin* pin) override;
  HRESULT ConnectPinOnward(IPin* out, IBaseFilter* filter) override;
  HRESULT ConnectFilterOutputs(IBaseFilter* filter, IPin* in) override;
  HRESULT ConnectPinDirectToFilter(IPin* out, IBaseFilter* filter, const AM_MEDIA_TYPE* mt) override;
  HRESULT RemoveDownstream(IUnknown* object) override;
  HRESULT FindInterfaceInGraph(REFIID riid, void** ppv, BOOL remove) override;
  HRESULT RegisterInRot() override;
  HRESULT UnregisterFromRot() override;

  // IGraphBuilderDeadEnd
  size_t GetDeadEndCount() override;
  HRESULT GetDeadEnd(int index, std::vector<std::wstring>& path, std::vector<CMediaType>& types) override;

  // Source search (graph_manager_sources.cpp).
  // Whether the open file's bytes match a check-bytes string
  // ("offset,count,mask,value" groups; every group must match).
  static bool MatchCheckBytes(std::FILE* file, const std::string& checkBytes);
  // The ranked source candidates for a path or URL; VFW_E_NOT_FOUND when a
  // local file cannot be opened.
  HRESULT FindSourceFilters(LPCWSTR path, CFGFilterList& list);
  // Loads the file with one candidate and adds it to the graph.
  HRESULT AddSourceFilterFor(CFGFilter* descriptor, LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter);

  // Read access for the ones who fill them and for tests.
  const std::vector<std::unique_ptr<CFGFilter>>& SourceDescriptors() const { return sources_; }
  const std::vector<std::unique_ptr<CFGFilter>>& TransformDescriptors() const { return transforms_; }

 protected:
  std::recursive_mutex& Lock() { return lock_; }
  // The manager as its filters see it.
  IFilterGraph* Self() { return static_cast<IGraphBuilder2*>(this); }

  // Filled by the derived classes' constructors; deleted with the manager.
  std::vector<std::unique_ptr<CFGFilter>> sources_;
  std::vector<std::unique_ptr<CFGFilter>> transforms_;

 private:
  ComPtr<IFilterGraph2> InnerGraph();
  template <class Call>
  HRESULT Forward(Call call);
  HRESULT TryFilterForPin(IPin* out, IBaseFilter* filter, IPin* in, bool& deadEnd);
  HRESULT ConnectToFreeInput(IPin* out, IBaseFilter* filter, const std::function<HRESULT(IPin*)>& connect);
  void UndoConnection(IPin* out);
  void RecordDeadEnd(IPin* out);
  void ForgetDeadEndsOnCurrentPath();
  HRESULT RenderSourceCandidates(LPCWSTR file);

  std::recursive_mutex lock_;
  ComPtr<IUnknown> inner_;  // the aggregated graph's own IUnknown
  DWORD rotCookie_ = 0;
  StreamPath streamPath_;
  std::vector<StreamDeadEnd> deadEnds_;
  ComPtr<IFilterMapper2> mapper_;
  std::vector<ComPtr<IUnknown>> companions_;
};
