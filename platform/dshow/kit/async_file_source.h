/*
 * Declares the file source filter and its output pin. The pin holds a pointer back to the filter
 * and forwards reads, size and type queries to it. The filter shows no pin until Load has opened a
 * file, and one pin after that.
 */
#pragma once

#include <string>

#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/base_pin.h"

class CAsyncFileSource;

// The byte-stream output: pull-model reads for a parser downstream.
class CAsyncOutputPin final : public CBasePin, public IAsyncReader {
 public:
  explicit CAsyncOutputPin(CAsyncFileSource* source);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  // The pin only answers reads pulled through IAsyncReader, so it refuses the end-of-stream and
  // flush calls.
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }

  // The reader hands no samples downstream, so it has no allocator to offer.
  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) override;
  HRESULT Length(LONGLONG* total, LONGLONG* available) override;

 private:
  // Not owned: the pin is a member of this filter, so the pin never outlives it.
  CAsyncFileSource* source_;
};

// "File Source (Async)": opens a local file and offers it as a byte stream
// (MEDIATYPE_Stream) typed as the loader asked.
class CAsyncFileSource final : public CBaseFilter, public IFileSourceFilter, public IAMFilterMiscFlags {
 public:
  explicit CAsyncFileSource(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  ~CAsyncFileSource() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) override;
  HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

  int GetPinCount() override { return fd_ >= 0 ? 1 : 0; }
  CBasePin* GetPin(int n) override { return n == 0 && fd_ >= 0 ? &pin_ : nullptr; }

  HRESULT ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read);
  LONGLONG Size() const { return size_; }
  const CMediaType& StreamType() const { return type_; }

 private:
  CAsyncOutputPin pin_;
  // Stays -1 until Load succeeds; GetPinCount, GetPin and ReadAt all test it.
  int fd_ = -1;
  LONGLONG size_ = 0;
  std::wstring fileName_;
  CMediaType type_;
};
