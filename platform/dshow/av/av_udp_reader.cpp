#include "platform/dshow/av/av_udp_reader.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"

namespace {

constexpr wchar_t kScheme[] = L"udp://";
// Length of kScheme without its terminator; IsUdpAddress compares only these characters.
constexpr std::size_t kSchemeLength = 6;
// Upper bound of one avio_read_partial call; the receive buffer is sized to it.
constexpr int kReceiveChunk = 64 * 1024;

}  // namespace

CUdpOutputPin::CUdpOutputPin(CUDPReader* reader) : CBasePin(reader, L"Output", PINDIR_OUTPUT), reader_(reader) {}

HRESULT CUdpOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAsyncReader::kIid) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CUdpOutputPin::CheckMediaType(const CMediaType& mt) {
  const CMediaType own = reader_->StreamType();
  // The major type must match exactly. The subtype passes when the filter has none (GUID_NULL
  // after a Load without a stream type), when it is equal, or when the request leaves it open as
  // GUID_NULL.
  if (!(mt.majortype == own.majortype)) return S_FALSE;
  if (!(own.subtype == GUID_NULL) && !(mt.subtype == own.subtype) && !(mt.subtype == GUID_NULL)) return S_FALSE;
  return S_OK;
}

HRESULT CUdpOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = reader_->StreamType();
  return S_OK;
}

HRESULT CUdpOutputPin::BeginFlush() {
  reader_->FlushReads(true);
  return S_OK;
}

HRESULT CUdpOutputPin::EndFlush() {
  reader_->FlushReads(false);
  return S_OK;
}

HRESULT CUdpOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  LONG read = 0;
  // whole=true makes Read wait for position+length bytes. The byte count is dropped, but a short
  // read at the end of the stream still returns S_FALSE.
  return reader_->Read(position, length, buffer, &read, true);
}

HRESULT CUdpOutputPin::ReadAt(LONGLONG position, LONG length, BYTE* buffer, LONG* read) {
  // Returns as soon as at least one byte past the position has arrived, so fewer bytes than asked
  // may come back with S_FALSE.
  return reader_->Read(position, length, buffer, read, false);
}

HRESULT CUdpOutputPin::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = -1;
  *available = reader_->Received();
  return S_OK;
}

CUDPReader::CUDPReader(IUnknown* outer, HRESULT* hr) : CBaseFilter(CLSID_UDPReader, outer), pin_(this) {
  if (hr) *hr = S_OK;
}

CUDPReader::~CUDPReader() {
  // The flag is set before the notify under dataLock_, so a waiting Read sees it in its predicate.
  // It also makes Interrupted return 1, so a blocked avio_read_partial returns and the join can
  // finish.
  stopping_ = true;
  {
    std::lock_guard lock(dataLock_);
    arrived_.notify_all();
  }
  if (receiver_.joinable()) receiver_.join();
}

HRESULT CUDPReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::kIid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMFilterMiscFlags::kIid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CUDPReader::GetPinCount() {
  std::lock_guard lock(lock_);
  // Until a successful Load has opened io_, the filter reports no pins.
  return io_ ? 1 : 0;
}

CBasePin* CUDPReader::GetPin(int n) {
  std::lock_guard lock(lock_);
  return n == 0 && io_ ? &pin_ : nullptr;
}

bool CUDPReader::IsUdpAddress(const std::wstring& url) {
  if (url.size() <= kSchemeLength) return false;
  for (std::size_t i = 0; i < kSchemeLength; ++i)
    if (static_cast<wchar_t>(std::towlower(url[i])) != kScheme[i]) return false;
  return true;
}

std::int64_t CUDPReader::IdleLimitOf(const std::string& url) {
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return kDefaultIdleMicroseconds;
  std::size_t at = query + 1;
  while (at < url.size()) {
    std::size_t next = url.find('&', at);
    if (next == std::string::npos) next = url.size();
    const std::string option = url.substr(at, next - at);
    if (option.rfind("timeout=", 0) == 0) {
      char* end = nullptr;
      const long long value = std::strtoll(option.c_str() + 8, &end, 10);
      // All the rest of the option must parse as digits and be positive; otherwise the scan moves
      // on to later options.
      if (end && *end == '\0' && value > 0) return value;
    }
    at = next + 1;
  }
  return kDefaultIdleMicroseconds;
}

// A nonzero return tells libavformat to abort a blocking open or read.
int CUDPReader::Interrupted(void* opaque) { return static_cast<CUDPReader*>(opaque)->stopping_ ? 1 : 0; }

HRESULT CUDPReader::Load(LPCWSTR url, const AM_MEDIA_TYPE* mt) {
  if (!url) return E_POINTER;
  std::lock_guard lock(lock_);
  // One Load per filter: while a stream is open, a second Load fails.
  if (io_) return E_UNEXPECTED;
  const std::wstring given = url;
  if (!IsUdpAddress(given)) return E_INVALIDARG;
  // libavformat knows its protocols by their lower-case names.
  std::string address = "udp://" + WideToUtf8(given.substr(kSchemeLength));
  AVDictionary* options = nullptr;
  // Nothing but UDP may be opened, whatever the address says.
  av_dict_set(&options, "protocol_whitelist", "udp", 0);
  // rw_timeout is in microseconds, like the idle limit. When it passes with no data, the read
  // fails and ReceiveMain ends the stream.
  av_dict_set_int(&options, "rw_timeout", IdleLimitOf(address), 0);
  const AVIOInterruptCB interrupt{&CUDPReader::Interrupted, this};
  AVIOContext* opened = nullptr;
  const int result = avio_open2(&opened, address.c_str(), AVIO_FLAG_READ, &interrupt, &options);
  // avio_open2 leaves unused entries in the dictionary, so the dictionary is freed on both success
  // and failure.
  av_dict_free(&options);
  if (result < 0 || !opened) return E_FAIL;
  io_.reset(opened);
  url_ = given;
  type_ = CMediaType(MEDIATYPE_Stream, GUID_NULL);
  // A caller's subtype is kept only under MEDIATYPE_Stream; otherwise it stays GUID_NULL and
  // CheckMediaType accepts any subtype.
  if (mt && mt->majortype == MEDIATYPE_Stream) type_.subtype = mt->subtype;
  // The thread starts only after io_ is set, so it never reads through a null context.
  receiver_ = std::thread([this] { ReceiveMain(); });
  return S_OK;
}

HRESULT CUDPReader::GetCurFile(LPWSTR* url, AM_MEDIA_TYPE* mt) {
  if (!url) return E_POINTER;
  std::lock_guard lock(lock_);
  *url = nullptr;
  if (!io_) return E_FAIL;
  *url = static_cast<LPWSTR>(CoTaskMemAlloc((url_.size() + 1) * sizeof(wchar_t)));
  if (!*url) return E_OUTOFMEMORY;
  std::wmemcpy(*url, url_.c_str(), url_.size() + 1);
  if (mt) CopyMediaType(mt, &type_);
  return S_OK;
}

CMediaType CUDPReader::StreamType() const {
  // lock_ is not mutable, unlike dataLock_, hence the const_cast.
  std::lock_guard lock(const_cast<CUDPReader*>(this)->lock_);
  return type_;
}

void CUDPReader::ReceiveMain() {
  std::vector<std::uint8_t> chunk(kReceiveChunk);
  while (!stopping_) {
    const int n = avio_read_partial(io_.get(), chunk.data(), kReceiveChunk);
    // EAGAIN means no data yet; looping rechecks stopping_.
    if (n == AVERROR(EAGAIN)) continue;
    // Idle past the limit, interrupted, or the socket failed: the end.
    if (n <= 0) break;
    std::lock_guard lock(dataLock_);
    window_.insert(window_.end(), chunk.begin(), chunk.begin() + n);
    // Suppose 64 KiB arrives into a full 32 MiB window: the first 65536 bytes are erased and
    // windowStart_ grows by 65536, so positions already handed out keep their meaning.
    if (window_.size() > kWindowBytes) {
      const std::size_t excess = window_.size() - kWindowBytes;
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(excess));
      windowStart_ += static_cast<LONGLONG>(excess);
    }
    arrived_.notify_all();
  }
  // ended_ is set under the lock and waiters are woken, so reads past the last byte return S_FALSE
  // instead of waiting forever.
  std::lock_guard lock(dataLock_);
  ended_ = true;
  arrived_.notify_all();
}

HRESULT CUDPReader::Read(LONGLONG position, LONG length, BYTE* buffer, LONG* read, bool whole) {
  if (!buffer || !read) return E_POINTER;
  *read = 0;
  if (position < 0 || length < 0) return E_INVALIDARG;
  if (length == 0) return S_OK;
  std::unique_lock lock(dataLock_);
  // ReadAt(1000, 500) waits until 1001 bytes have arrived in total; SyncRead with the same
  // arguments waits for 1500.
  const LONGLONG wanted = position + (whole ? length : 1);
  arrived_.wait(lock, [&] {
    return flushing_ || ended_ || stopping_ || windowStart_ + static_cast<LONGLONG>(window_.size()) >= wanted;
  });
  // A flush is checked first, so a flushed read fails even when its data is present.
  if (flushing_) return VFW_E_WRONG_STATE;
  // Overtaken by newer data: what was there is gone.
  if (position < windowStart_) return E_FAIL;
  const LONGLONG end = windowStart_ + static_cast<LONGLONG>(window_.size());
  // Reached after the end or a stop: nothing is copied and *read stays 0.
  if (position >= end) return S_FALSE;
  // If the window covers 900..1400, a read of 500 at 1000 copies 400 bytes and returns S_FALSE.
  const LONG count = static_cast<LONG>(std::min<LONGLONG>(length, end - position));
  auto from = window_.begin() + static_cast<std::ptrdiff_t>(position - windowStart_);
  std::copy(from, from + count, buffer);
  *read = count;
  return count == length ? S_OK : S_FALSE;
}

LONGLONG CUDPReader::Received() const {
  std::lock_guard lock(dataLock_);
  // Absolute end position, including bytes already dropped from the window.
  return windowStart_ + static_cast<LONGLONG>(window_.size());
}

bool CUDPReader::Ended() const {
  std::lock_guard lock(dataLock_);
  return ended_;
}

void CUDPReader::FlushReads(bool flushing) {
  std::lock_guard lock(dataLock_);
  // flushing_ stays set until FlushReads(false), so every read in between fails at once.
  flushing_ = flushing;
  arrived_.notify_all();
}
