/*
 * Declares the snapshot enumerators for pins, filters and media types, and helpers that read a
 * pin's, filter's or graph's enumerator into a vector.
 */
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

// Snapshot enumerators: they list what was there when they were made.
class CEnumPins final : public CUnknown, public IEnumPins {
 public:
  // position is where Next starts; Clone passes its own so that the copy resumes at the same item.
  explicit CEnumPins(std::vector<ComPtr<IPin>> pins, std::size_t position = 0);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumPins** out) override;

 private:
  std::vector<ComPtr<IPin>> pins_;
  // Index of the next item to hand out; equal to the vector's size once all are out.
  std::size_t position_;
};

class CEnumFilters final : public CUnknown, public IEnumFilters {
 public:
  explicit CEnumFilters(std::vector<ComPtr<IBaseFilter>> filters, std::size_t position = 0);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFilters** out) override;

 private:
  std::vector<ComPtr<IBaseFilter>> filters_;
  std::size_t position_;
};

class CEnumMediaTypes final : public CUnknown, public IEnumMediaTypes {
 public:
  explicit CEnumMediaTypes(std::vector<CMediaType> types, std::size_t position = 0);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMediaTypes** out) override;

 private:
  std::vector<CMediaType> types_;
  std::size_t position_;
};

// Every media type a pin offers, in its order.
std::vector<CMediaType> ListMediaTypes(IPin* pin);
// Every pin of a filter, in its order.
std::vector<ComPtr<IPin>> ListPins(IBaseFilter* filter);
// Every filter of a graph, in enumeration order. The result is empty for a null graph or when
// EnumFilters fails, as with the two helpers above.
std::vector<ComPtr<IBaseFilter>> ListFilters(IFilterGraph* graph);
