/*
 * Implements a pull-mode file source. Load opens a regular file and records its size and stream
 * type; from then on the filter exposes its one output pin. The pin answers IAsyncReader calls by
 * passing them to the filter's ReadAt, which reads with pread at absolute offsets, so no file
 * position is kept. Media type checks compare against the type Load set.
 */
#include "platform/dshow/kit/async_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"

CAsyncOutputPin::CAsyncOutputPin(CAsyncFileSource* source)
    : CBasePin(source, L"Output", PINDIR_OUTPUT), source_(source) {}

HRESULT CAsyncOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAsyncReader::kIid) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType& mt) {
  const CMediaType& own = source_->StreamType();
  if (!(mt.majortype == own.majortype)) return S_FALSE;
  // A GUID_NULL subtype on either side matches anything; otherwise the subtypes must be equal.
  if (!(own.subtype == GUID_NULL) && !(mt.subtype == own.subtype) && !(mt.subtype == GUID_NULL)) return S_FALSE;
  return S_OK;
}

HRESULT CAsyncOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  // Only position 0 exists: the single type Load set.
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = source_->StreamType();
  return S_OK;
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // The parser pulls: it needs no allocator of ours and takes no samples.
  return S_OK;
}

HRESULT CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  LONG read = 0;
  HRESULT hr = source_->ReadAt(position, length, buffer, &read);
  if (FAILED(hr)) return hr;
  // A short read at the end of the file gives S_FALSE rather than an error.
  return read == length ? S_OK : S_FALSE;
}

HRESULT CAsyncOutputPin::ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) {
  return source_->ReadAt(position, length, buffer, read);
}

HRESULT CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) {
  // Both pointers are required; total and available both report the size taken at Load, since all
  // of a local file is readable at once.
  if (!total || !available) return E_POINTER;
  *total = *available = source_->Size();
  return S_OK;
}

CAsyncFileSource::CAsyncFileSource(IUnknown* outer, HRESULT* hr)
    : CBaseFilter(CLSID_AsyncReader, outer), pin_(this) {
  if (hr) *hr = S_OK;
}

CAsyncFileSource::~CAsyncFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

HRESULT CAsyncFileSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::kIid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMFilterMiscFlags::kIid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAsyncFileSource::Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  std::lock_guard lock(lock_);
  // A filter that already holds a file refuses a second Load.
  if (fd_ >= 0) return E_UNEXPECTED;
  std::string path = WideToUtf8(fileName);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file maps to VFW_E_NOT_FOUND; every other open failure maps to E_FAIL.
  if (fd < 0) return errno == ENOENT ? VFW_E_NOT_FOUND : E_FAIL;
  struct stat st{};
  // Only regular files are taken, so that st_size is the real length that Length reports.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return E_FAIL;
  }
  fd_ = fd;
  size_ = st.st_size;
  fileName_ = fileName;
  type_ = CMediaType(MEDIATYPE_Stream, GUID_NULL);
  // The subtype is taken only from a stream-major type; otherwise it stays GUID_NULL, which
  // CheckMediaType treats as matching anything.
  if (mt && mt->majortype == MEDIATYPE_Stream) type_.subtype = mt->subtype;
  return S_OK;
}

HRESULT CAsyncFileSource::GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  std::lock_guard lock(lock_);
  *fileName = nullptr;
  if (fd_ < 0) return E_FAIL;
  *fileName = static_cast<LPWSTR>(CoTaskMemAlloc((fileName_.size() + 1) * sizeof(wchar_t)));
  // The name is allocated with CoTaskMemAlloc, so the caller frees it with CoTaskMemFree.
  if (!*fileName) return E_OUTOFMEMORY;
  // The copy of size + 1 characters includes the terminating null.
  std::wmemcpy(*fileName, fileName_.c_str(), fileName_.size() + 1);
  if (mt) CopyMediaType(mt, &type_);
  return S_OK;
}

HRESULT CAsyncFileSource::ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) {
  if (!buffer || !read) return E_POINTER;
  *read = 0;
  if (fd_ < 0) return E_UNEXPECTED;
  if (position < 0 || length < 0) return E_INVALIDARG;
  // pread keeps concurrent readers from moving each other's position.
  while (*read < length) {
    // pread may return fewer bytes than asked, so the loop continues at the next offset until
    // length is reached; EINTR is retried.
    ssize_t n = ::pread(fd_, buffer + *read, static_cast<std::size_t>(length - *read), position + *read);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return E_FAIL;
    // Zero bytes means end of file: the loop stops with what it has and returns S_FALSE.
    if (n == 0) break;
    *read += static_cast<LONG>(n);
  }
  return *read == length ? S_OK : S_FALSE;
}
