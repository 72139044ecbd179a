/*
 * Implements a filter that answers IBaseFilter under its own class id while an aggregated inner
 * filter does the work: state, clock and graph calls are recorded under shellLock_ and also passed
 * to the inner filter when there is one. Interface requests the shell does not answer itself go to
 * the inner filter. AdoptInner can come after the graph, clock and state were set, and brings the
 * new inner filter up to them. A replaced inner filter is stopped, detached and kept in retired_
 * until the destructor stops and releases every one. EnumPins and FindPin both list pins through
 * the virtual VisiblePins.
 */
#include "platform/dshow/preview/preview_filter_shell.h"

#include <cwchar>
#include <utility>

#include "platform/com/class_registry.h"
#include "platform/dshow/base/enumerators.h"

CPreviewFilterShell::CPreviewFilterShell(const CLSID& clsid, IUnknown* outer) : CUnknown(outer), clsid_(clsid) {}

// Nothing can reach the inner filters' pins any more: every reference to
// one was a reference to this shell.
CPreviewFilterShell::~CPreviewFilterShell() {
  // The current inner filter joins the retired ones, so the loop below drops the one reference
  // AdoptInner took on each.
  if (inner_) retired_.push_back(std::exchange(inner_, nullptr));
  for (CBaseFilter* inner : retired_) {
    inner->Stop();
    inner->NonDelegatingRelease();
  }
}

// The shell's own interfaces are answered first, so asking it for IBaseFilter never yields the
// inner filter's; IUnknown goes to the base so the object's identity stays the shell's.
HRESULT CPreviewFilterShell::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IBaseFilter::kIid) return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IMediaFilter::kIid) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IPersist::kIid) return GetInterface(static_cast<IPersist*>(this), ppv);
  if (riid == IID_IUnknown) return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  // Everything else the working filter has (seeking, flags) is ours too.
  if (CBaseFilter* inner = Inner()) return inner->NonDelegatingQueryInterface(riid, ppv);
  // With no inner filter yet, every other id falls back to the base answer.
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPreviewFilterShell::AdoptInner(CBaseFilter* inner) {
  if (!inner) return E_POINTER;
  // This is the one reference the shell keeps, and it is dropped only in the destructor. It is
  // taken before the lock.
  inner->NonDelegatingAddRef();
  std::lock_guard lock(shellLock_);
  if (CBaseFilter* old = std::exchange(inner_, nullptr)) {
    // Whoever still holds one of its pins holds the shell, not it: freeing
    // it now would leave those pins dangling.
    old->Stop();
    // The retired filter no longer uses the shell's clock or graph.
    old->SetSyncSource(nullptr);
    old->JoinFilterGraph(nullptr, nullptr);
    retired_.push_back(old);
  }
  inner_ = inner;
  // A name is passed only with a graph: before JoinFilterGraph, graph_ is null and the inner
  // filter gets (null, null).
  inner->JoinFilterGraph(graph_, graph_ ? name_.c_str() : nullptr);
  inner->SetSyncSource(clock_.Get());
  // The result is the inner filter's Pause or Run result, and the filter stays adopted even if
  // that fails. For example, a shell running since start_ 5000000 calls inner->Run(5000000).
  if (state_ == State_Paused) return inner->Pause();
  if (state_ == State_Running) return inner->Run(start_);
  return S_OK;
}

// The raw pointer stays valid for the shell's lifetime, because adopted filters are released only
// in the destructor.
CBaseFilter* CPreviewFilterShell::Inner() const {
  std::lock_guard lock(shellLock_);
  return inner_;
}

FILTER_STATE CPreviewFilterShell::ShellState() const {
  std::lock_guard lock(shellLock_);
  return state_;
}

std::vector<ComPtr<IPin>> CPreviewFilterShell::VisiblePins() {
  CBaseFilter* inner = Inner();
  return inner ? ListPins(inner) : std::vector<ComPtr<IPin>>{};
}

HRESULT CPreviewFilterShell::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

HRESULT CPreviewFilterShell::Stop() {
  std::lock_guard lock(shellLock_);
  // Stop records the stopped state even if the inner filter fails; Pause and Run record their
  // state only on success.
  state_ = State_Stopped;
  return inner_ ? inner_->Stop() : S_OK;
}

HRESULT CPreviewFilterShell::Pause() {
  std::lock_guard lock(shellLock_);
  HRESULT hr = inner_ ? inner_->Pause() : S_OK;
  if (SUCCEEDED(hr)) state_ = State_Paused;
  return hr;
}

HRESULT CPreviewFilterShell::Run(REFERENCE_TIME start) {
  std::lock_guard lock(shellLock_);
  HRESULT hr = inner_ ? inner_->Run(start) : S_OK;
  if (SUCCEEDED(hr)) {
    state_ = State_Running;
    // start_ is kept so that a filter adopted later runs against the same start time.
    start_ = start;
  }
  return hr;
}

HRESULT CPreviewFilterShell::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  std::lock_guard lock(shellLock_);
  // With an inner filter, its answer (which may report a transition still in progress) wins over
  // the recorded state.
  if (inner_) return inner_->GetState(msTimeout, state);
  *state = state_;
  return S_OK;
}

HRESULT CPreviewFilterShell::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard lock(shellLock_);
  // The clock is held here, so GetSyncSource can return it before any inner filter exists.
  clock_ = clock;
  return inner_ ? inner_->SetSyncSource(clock) : S_OK;
}

HRESULT CPreviewFilterShell::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  std::lock_guard lock(shellLock_);
  return clock_.CopyTo(clock);
}

HRESULT CPreviewFilterShell::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  // An override of VisiblePins changes what both EnumPins and FindPin see.
  return ComPtr<IEnumPins>(new CEnumPins(VisiblePins())).CopyTo(pins);
}

HRESULT CPreviewFilterShell::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  for (const ComPtr<IPin>& candidate : VisiblePins()) {
    LPWSTR candidateId = nullptr;
    // A pin whose id cannot be read is skipped instead of ending the search.
    if (FAILED(candidate->QueryId(&candidateId)) || !candidateId) continue;
    bool same = std::wcscmp(candidateId, id) == 0;
    // QueryId's string is task-memory allocated, so it is freed whether or not it matched.
    CoTaskMemFree(candidateId);
    if (same) return candidate.CopyTo(pin);
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CPreviewFilterShell::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  std::lock_guard lock(shellLock_);
  // The name is truncated to MAX_FILTER_NAME - 1 characters and always null-terminated.
  std::wcsncpy(info->achName, name_.c_str(), MAX_FILTER_NAME - 1);
  info->achName[MAX_FILTER_NAME - 1] = 0;
  info->pGraph = graph_;
  // The caller gets its own reference to the graph, although graph_ itself is not held.
  if (graph_) graph_->AddRef();
  return S_OK;
}

HRESULT CPreviewFilterShell::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  std::lock_guard lock(shellLock_);
  graph_ = graph;
  // A null name is stored as an empty string.
  name_ = name ? name : L"";
  return inner_ ? inner_->JoinFilterGraph(graph, name) : S_OK;
}
