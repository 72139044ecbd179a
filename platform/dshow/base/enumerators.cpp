/*
 * Implements three enumerators, each over a vector it owns, with one cursor, position_. Next and
 * Skip advance the cursor, Reset sets it to 0, and Clone copies it along with the vector. The pin
 * and filter enumerators share NextItems, and all three share SkipItems; the media-type one copies
 * each type out with CreateMediaType instead. The List functions work the other way, draining any
 * pin, filter or graph enumerator into a vector one item at a time.
 */
#include "platform/dshow/base/enumerators.h"

namespace {

// Copies up to count items from position onward through CopyTo and moves position past them.
// Example: with three items, position 2 and count 2, one item comes out, *fetched is 1, position
// becomes 3, and the answer is S_FALSE.
template <class Item, class Out>
HRESULT NextItems(const std::vector<Item>& items, std::size_t& position, ULONG count, Out** out, ULONG* fetched) {
  if (!out) return E_POINTER;
  // With count above 1 the caller could not tell how many slots were filled, so fetched is then
  // required.
  if (count > 1 && !fetched) return E_INVALIDARG;
  ULONG n = 0;
  while (n < count && position < items.size()) {
    items[position++].CopyTo(&out[n]);
    ++n;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

// Moves the cursor and clamps it at the end. Example: size 5, position 4 and count 3 reach 7, so
// position becomes 5 and the answer is S_FALSE; landing exactly on 5 is S_OK.
HRESULT SkipItems(std::size_t size, std::size_t& position, ULONG count) {
  position += count;
  if (position > size) {
    position = size;
    return S_FALSE;
  }
  return S_OK;
}

}  // namespace

CEnumPins::CEnumPins(std::vector<ComPtr<IPin>> pins, std::size_t position)
    : pins_(std::move(pins)), position_(position) {}
HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Any other IID is left to CUnknown.
  if (riid == IEnumPins::kIid) return GetInterface(static_cast<IEnumPins*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  return NextItems(pins_, position_, count, pins, fetched);
}
HRESULT CEnumPins::Skip(ULONG count) { return SkipItems(pins_.size(), position_, count); }
HRESULT CEnumPins::Reset() {
  position_ = 0;
  return S_OK;
}
HRESULT CEnumPins::Clone(IEnumPins** out) {
  if (!out) return E_POINTER;
  // The copy starts where this one stands and holds its own vector of the same items, so moving
  // one cursor leaves the other alone.
  return ComPtr<IEnumPins>(new CEnumPins(pins_, position_)).CopyTo(out);
}

CEnumFilters::CEnumFilters(std::vector<ComPtr<IBaseFilter>> filters, std::size_t position)
    : filters_(std::move(filters)), position_(position) {}
HRESULT CEnumFilters::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IEnumFilters::kIid) return GetInterface(static_cast<IEnumFilters*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
HRESULT CEnumFilters::Next(ULONG count, IBaseFilter** filters, ULONG* fetched) {
  return NextItems(filters_, position_, count, filters, fetched);
}
HRESULT CEnumFilters::Skip(ULONG count) { return SkipItems(filters_.size(), position_, count); }
HRESULT CEnumFilters::Reset() {
  position_ = 0;
  return S_OK;
}
HRESULT CEnumFilters::Clone(IEnumFilters** out) {
  if (!out) return E_POINTER;
  return ComPtr<IEnumFilters>(new CEnumFilters(filters_, position_)).CopyTo(out);
}

CEnumMediaTypes::CEnumMediaTypes(std::vector<CMediaType> types, std::size_t position)
    : types_(std::move(types)), position_(position) {}
HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IEnumMediaTypes::kIid) return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  if (count > 1 && !fetched) return E_INVALIDARG;
  ULONG n = 0;
  while (n < count && position_ < types_.size()) {
    types[n] = CreateMediaType(&types_[position_++]);
    // A failed copy ends the call early, with S_FALSE and the count copied so far.
    if (!types[n]) break;
    ++n;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}
HRESULT CEnumMediaTypes::Skip(ULONG count) { return SkipItems(types_.size(), position_, count); }
HRESULT CEnumMediaTypes::Reset() {
  position_ = 0;
  return S_OK;
}
HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  return ComPtr<IEnumMediaTypes>(new CEnumMediaTypes(types_, position_)).CopyTo(out);
}

std::vector<CMediaType> ListMediaTypes(IPin* pin) {
  std::vector<CMediaType> result;
  ComPtr<IEnumMediaTypes> e;
  if (!pin || FAILED(pin->EnumMediaTypes(e.Put())) || !e) return result;
  AM_MEDIA_TYPE* mt = nullptr;
  // Count 1 lets fetched be null. The loop ends at the first answer other than S_OK, whether the
  // list ran out or an error occurred.
  while (e->Next(1, &mt, nullptr) == S_OK) {
    result.emplace_back(*mt);
    DeleteMediaType(mt);
  }
  return result;
}

std::vector<ComPtr<IPin>> ListPins(IBaseFilter* filter) {
  std::vector<ComPtr<IPin>> result;
  ComPtr<IEnumPins> e;
  if (!filter || FAILED(filter->EnumPins(e.Put())) || !e) return result;
  IPin* pin = nullptr;
  while (e->Next(1, &pin, nullptr) == S_OK) {
    ComPtr<IPin> p;
    // Attach takes over the reference Next handed out without adding one, so it is released once,
    // with the vector.
    p.Attach(pin);
    result.push_back(p);
  }
  return result;
}

std::vector<ComPtr<IBaseFilter>> ListFilters(IFilterGraph* graph) {
  std::vector<ComPtr<IBaseFilter>> result;
  ComPtr<IEnumFilters> e;
  if (!graph || FAILED(graph->EnumFilters(e.Put())) || !e) return result;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    p.Attach(f);
    result.push_back(p);
  }
  return result;
}
