/*
 * Demultiplexes a file on libavformat. The input pin opens the file through an IAsyncReader, and
 * each usable audio or video stream gets an output pin with a type from MediaTypeForStream. On
 * Pause a feeder thread reads packets, retimes them relative to the segment start and queues them
 * on the pins, whose CQueuedOutputPin base delivers from the queue. The feeder blocks in
 * WaitForSpace while queues are full, and is woken through space_ by each pin's drained callback
 * or by StopFeeding. A seek while running stops the feeder, flushes downstream and starts a new
 * segment and feeder at the new start.
 */
#include "platform/dshow/av/av_splitter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

#include "platform/av/av_time.h"
#include "platform/dshow/av/av_media_types.h"
#include "platform/av/packet_time_guard.h"

namespace {
// A queue counts as full at 48 packets or 16 MiB, whichever comes first.
constexpr std::size_t kQueueFullCount = 48;
constexpr std::size_t kQueueFullBytes = 16u << 20;
// Beyond this one stream may not run ahead however starved the others are.
constexpr std::size_t kQueueHardLimitCount = 4000;
constexpr int kIoBufferSize = 64 * 1024;
// The segment's stop when none was set: decoders then cut nothing.
constexpr REFERENCE_TIME kNoStop = INT64_MAX;
}  // namespace

CSplitterInputPin::CSplitterInputPin(CAvSplitter* splitter)
    : CBasePin(splitter, L"Input", PINDIR_INPUT), splitter_(splitter) {}

HRESULT CSplitterInputPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

// Only upstream pins that offer IAsyncReader may connect, since all file reading goes through
// ReadAt.
HRESULT CSplitterInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  return QueryAs<IAsyncReader>(pin) ? S_OK : E_NOINTERFACE;
}

HRESULT CSplitterInputPin::CompleteConnect(IPin* receivePin) {
  auto reader = QueryAs<IAsyncReader>(receivePin);
  if (!reader) return E_NOINTERFACE;
  return splitter_->OpenStream(reader.Get());
}

HRESULT CSplitterInputPin::BreakConnect() {
  splitter_->CloseStream();
  return S_OK;
}

CSplitterOutputPin::CSplitterOutputPin(CAvSplitter* splitter, std::wstring name, int stream, const CMediaType& type)
    : CQueuedOutputPin(splitter, std::move(name)), splitter_(splitter), stream_(stream), type_(type) {}

HRESULT CSplitterOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Seeking asked of any output pin is answered by the splitter itself, so all streams share one
  // position.
  if (riid == IMediaSeeking::kIid) return GetInterface(static_cast<IMediaSeeking*>(splitter_), ppv);
  return CQueuedOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSplitterOutputPin::CheckMediaType(const CMediaType& mt) {
  // Only major type and subtype are compared; the format block is the stream's own.
  return mt.majortype == type_.majortype && mt.subtype == type_.subtype ? S_OK : S_FALSE;
}

HRESULT CSplitterOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = type_;
  return S_OK;
}

CAvSplitter::CAvSplitter(IUnknown* outer, HRESULT* hr) : CBaseFilter(CLSID_AvSplitter, outer), input_(this) {
  if (hr) *hr = S_OK;
}

CAvSplitter::~CAvSplitter() {
  StopFeeding();
  for (auto& pin : outputs_) pin->StopStreaming();
  CloseStream();
}

HRESULT CAvSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::kIid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CAvSplitter::GetPinCount() { return 1 + static_cast<int>(outputs_.size()); }

CBasePin* CAvSplitter::GetPin(int n) {
  if (n == 0) return &input_;
  if (n > 0 && n <= static_cast<int>(outputs_.size())) return outputs_[n - 1].get();
  return nullptr;
}

// libavformat's read callback. It reads at the tracked ioPosition_, so SeekPacket only has to move
// that value. A failed read maps to EIO and an empty read to end of file.
int CAvSplitter::ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto* self = static_cast<CAvSplitter*>(opaque);
  LONG read = 0;
  HRESULT hr = self->reader_->ReadAt(self->ioPosition_, size, buffer, &read);
  if (FAILED(hr)) return AVERROR(EIO);
  if (read <= 0) return AVERROR_EOF;
  self->ioPosition_ += read;
  return read;
}

std::int64_t CAvSplitter::SeekPacket(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<CAvSplitter*>(opaque);
  LONGLONG total = 0, available = 0;
  if (FAILED(self->reader_->Length(&total, &available))) return -1;
  std::int64_t target = 0;
  // AVSEEK_FORCE is masked off so forced seeks are handled like plain ones. AVSEEK_SIZE reports
  // the length without moving.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return total;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = self->ioPosition_ + offset; break;
    // A live stream has no end to count from (its total is unknown).
    case SEEK_END: if (total < 0) return -1; target = total + offset; break;
    default: return -1;
  }
  // A refused seek leaves the position where it was.
  if (target < 0) return -1;
  self->ioPosition_ = target;
  return target;
}

HRESULT CAvSplitter::OpenStream(IAsyncReader* reader) {
  CloseStream();
  reader_ = reader;
  ioPosition_ = 0;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  // The I/O context is read-only and, once created, holds the buffer. If creation fails nothing
  // holds it, so it is freed here.
  io_.reset(buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &SeekPacket) : nullptr);
  if (!io_) {
    av_free(buffer);
    reader_.Reset();
    return E_OUTOFMEMORY;
  }
  AVFormatContext* opening = avformat_alloc_context();
  if (!opening) {
    CloseStream();
    return E_OUTOFMEMORY;
  }
  opening->pb = io_.get();
  // With AVFMT_FLAG_CUSTOM_IO libavformat leaves the I/O context alone on close; io_ stays its
  // owner.
  opening->flags |= AVFMT_FLAG_CUSTOM_IO;
  // The name is empty: everything comes through our reader. A failed open
  // frees the context.
  if (avformat_open_input(&opening, "", nullptr, nullptr) < 0) {
    CloseStream();
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  format_.reset(opening);
  if (avformat_find_stream_info(format_.get(), nullptr) < 0) {
    CloseStream();
    return VFW_E_INVALID_FILE_FORMAT;
  }
  // libavformat times are in microseconds and are scaled to 100 ns units. A start_time of
  // 1,400,000 µs gives a fileStart_ of 14,000,000, and later packet times are made relative to it.
  fileStart_ = format_->start_time != AV_NOPTS_VALUE ? format_->start_time * kUnitsPerMicrosecond : 0;
  duration_ = format_->duration != AV_NOPTS_VALUE ? format_->duration * kUnitsPerMicrosecond : 0;
  int videos = 0, audios = 0;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    AVStream* st = format_->streams[i];
    // Attached pictures such as cover art get no pin.
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    // The average frame rate is preferred, with r_frame_rate used when it is unknown.
    AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    CMediaType mt;
    if (!MediaTypeForStream(st->codecpar, rate, &mt)) continue;
    bool video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    // Pins are numbered per kind from the second on: Video, Audio, Audio 2.
    int n = video ? ++videos : ++audios;
    std::wstring name = video ? L"Video" : L"Audio";
    if (n > 1) name += L" " + std::to_wstring(n);
    auto pin = std::make_unique<CSplitterOutputPin>(this, name, static_cast<int>(i), mt);
    // The notify happens under spaceLock_, so it cannot fall between WaitForSpace's predicate
    // check and its wait.
    pin->SetDrainedCallback([this] {
      std::lock_guard lock(spaceLock_);
      space_.notify_all();
    });
    outputs_.push_back(std::move(pin));
  }
  if (outputs_.empty()) {
    CloseStream();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  // A newly opened file starts at its beginning with no stop. With streamed_ false, the first run
  // needs no seek.
  start_ = 0;
  stopSet_ = false;
  streamed_ = false;
  return S_OK;
}

// Stops the feeder before touching pins, disconnects both ends of each connected output, and moves
// the pins into retired_. The pin objects therefore outlive their removal from outputs_.
void CAvSplitter::CloseStream() {
  StopFeeding();
  for (auto& pin : outputs_) {
    pin->StopStreaming();
    if (IPin* peer = pin->GetConnected()) {
      // hold keeps a reference to the peer while both ends are disconnected.
      ComPtr<IPin> hold(peer);
      peer->Disconnect();
      pin->Disconnect();
    }
    retired_.push_back(std::move(pin));
  }
  outputs_.clear();
  // format_ goes before io_ because the format context reads through it.
  format_.reset();
  io_.reset();
  reader_.Reset();
}

HRESULT CAvSplitter::Pause() {
  std::lock_guard lock(lock_);
  // Only leaving Stopped starts a feeder; pausing while running keeps the one already reading.
  bool wasStopped = state_ == State_Stopped;
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && wasStopped && format_) StartFeeding();
  return hr;
}

HRESULT CAvSplitter::Stop() {
  std::lock_guard lock(lock_);
  StopFeeding();
  return CBaseFilter::Stop();
}

// Each connected pin gets a segment from start_ to the stop, or to kNoStop when none is set. A
// seek is needed for any run after the first and for any nonzero start; the first run reads from
// where the open left off.
void CAvSplitter::StartFeeding() {
  for (auto& pin : outputs_)
    if (pin->IsConnected()) pin->DeliverNewSegment(start_, stopSet_ ? stop_ : kNoStop, 1.0);
  bool seek = streamed_ || start_ > 0;
  streamed_ = true;
  stopFeeding_ = false;
  feeder_ = std::thread([this, seek] { FeedMain(seek); });
}

void CAvSplitter::StopFeeding() {
  {
    // The flag is set under spaceLock_ and notified, so a feeder waiting for space wakes and sees
    // it.
    std::lock_guard lock(spaceLock_);
    stopFeeding_ = true;
    space_.notify_all();
  }
  if (!feeder_.joinable()) return;
  // A reader of a live stream may hold the feeder in a read that waits for
  // data; its flush lets go of it.
  if (reader_) reader_->BeginFlush();
  feeder_.join();
  // EndFlush comes after the join, so the reader serves the next feeder normally.
  if (reader_) reader_->EndFlush();
}

// Returns false only when feeding must stop. Example: video at 48 queued packets may still grow
// while audio is unended with 0 queued, but at 4000 it waits regardless.
bool CAvSplitter::WaitForSpace(CSplitterOutputPin* pin) {
  std::unique_lock lock(spaceLock_);
  space_.wait(lock, [&] {
    if (stopFeeding_) return true;
    std::size_t count = pin->QueuedCount();
    if (count >= kQueueHardLimitCount) return false;
    if (count < kQueueFullCount && pin->QueuedBytes() < kQueueFullBytes) return true;
    // A full queue may still grow while another stream has nothing queued:
    // a sink that waits for the other stream must not stall the reader.
    for (auto& other : outputs_)
      if (other.get() != pin && !other->ended && other->QueuedCount() == 0) return true;
    return false;
  });
  return !stopFeeding_;
}

void CAvSplitter::FeedMain(bool seek) {
  if (seek) {
    // With stream -1, av_seek_frame takes microseconds from the file's own origin, so fileStart_
    // is added back. start_ 50,000,000 with fileStart_ 0 seeks to 5,000,000 µs.
    std::int64_t target = (start_ + fileStart_) / kUnitsPerMicrosecond;
    // Seeks first to a keyframe at or before the target, and only on failure to any frame.
    if (av_seek_frame(format_.get(), -1, target, AVSEEK_FLAG_BACKWARD) < 0)
      av_seek_frame(format_.get(), -1, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  }
  // Unconnected pins count as ended, so their packets are dropped. Each guard gets the segment
  // start in its stream's time base.
  for (auto& pin : outputs_) {
    pin->ended = !pin->IsConnected();
    pin->first = true;
    const AVRational timeBase = format_->streams[pin->Stream()]->time_base;
    pin->guard = std::make_unique<av::PacketTimeGuard>(timeBase, av::FromReferenceTime(start_ + fileStart_, timeBase));
  }
  const av::PacketPtr owned(av_packet_alloc());
  AVPacket* packet = owned.get();
  // If packet allocation fails, reading is skipped but end of stream is still sent below.
  bool reading = packet != nullptr;
  while (reading && !stopFeeding_) {
    // Any read error, end of file included, ends reading.
    if (av_read_frame(format_.get(), packet) < 0) break;
    CSplitterOutputPin* pin = nullptr;
    for (auto& p : outputs_)
      if (p->Stream() == packet->stream_index) pin = p.get();
    if (pin && !pin->ended) {
      // The guard hands ready packets to QueuePacket. A false result, from a stop request or from
      // every stream being past the stop, ends reading.
      reading = pin->guard->Push(*packet, [&](AVPacket& ready) { return QueuePacket(pin, ready); });
    }
    av_packet_unref(packet);
  }
  // On a stop request no end of stream is queued.
  if (stopFeeding_) return;
  for (auto& pin : outputs_) {
    if (pin->ended) continue;
    // What the guard still holds is the stream's last packet.
    if (!pin->guard->Flush([&](AVPacket& ready) { return QueuePacket(pin.get(), ready); })) return;
    // The flush may itself reach the stop and queue end of stream, so the pin is checked again to
    // avoid sending a second one.
    if (pin->ended) continue;
    pin->ended = true;
    QueuedPacket eos;
    eos.endOfStream = true;
    pin->Push(std::move(eos));
  }
}

bool CAvSplitter::QueuePacket(CSplitterOutputPin* pin, AVPacket& packet) {
  if (pin->ended) return true;
  AVStream* st = format_->streams[packet.stream_index];
  // A packet with only one of pts and dts uses it for both.
  std::int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  std::int64_t dts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
  QueuedPacket queued;
  if (dts != AV_NOPTS_VALUE && stopSet_) {
    // Decode order reaches every frame shown before the stop first.
    REFERENCE_TIME decodeTime = av::ToReferenceTime(dts, st->time_base) - fileStart_;
    // Example: with stop_ 100,000,000, a packet decoded at exactly that time already ends the
    // stream.
    if (decodeTime >= stop_) {
      pin->ended = true;
      QueuedPacket eos;
      eos.endOfStream = true;
      pin->Push(std::move(eos));
      // Once every stream has passed the stop, reading is over.
      return !std::all_of(outputs_.begin(), outputs_.end(), [](auto& p) { return p->ended; });
    }
  }
  if (pts != AV_NOPTS_VALUE) {
    queued.timed = true;
    // Start is made relative to the segment. Example: pts 6 s, file start 1.4 s and seek start 2 s
    // give 26,000,000. Packets before the start get negative times, which decoders cut.
    queued.start = av::ToReferenceTime(pts, st->time_base) - fileStart_ - start_;
    if (packet.duration > 0) {
      queued.hasStop = true;
      queued.stop = queued.start + av::ToReferenceTime(packet.duration, st->time_base);
    }
  }
  queued.sync = (packet.flags & AV_PKT_FLAG_KEY) != 0;
  // Only the first packet after each start of feeding is flagged as a discontinuity.
  queued.discontinuity = pin->first;
  pin->first = false;
  queued.data.assign(packet.data, packet.data + packet.size);
  // A false result from WaitForSpace drops the packet and stops reading.
  if (!WaitForSpace(pin)) return false;
  pin->Push(std::move(queued));
  return true;
}

// Seeking: positions in 100 ns from the start of the file.

HRESULT CAvSplitter::GetCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  *caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
          AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
  return S_OK;
}
// Keeps only the asked-for bits that are supported: S_OK if all remain, S_FALSE if some do, E_FAIL
// if none.
HRESULT CAvSplitter::CheckCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  DWORD own = 0;
  GetCapabilities(&own);
  DWORD asked = *caps;
  *caps &= own;
  return *caps == asked ? S_OK : (*caps ? S_FALSE : E_FAIL);
}
HRESULT CAvSplitter::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}
HRESULT CAvSplitter::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}
HRESULT CAvSplitter::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }
HRESULT CAvSplitter::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }
HRESULT CAvSplitter::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}
// Reports the duration libavformat gave, or 0 when it was unknown.
HRESULT CAvSplitter::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  *duration = duration_;
  return S_OK;
}
HRESULT CAvSplitter::GetStopPosition(LONGLONG* stop) {
  if (!stop) return E_POINTER;
  std::lock_guard lock(lock_);
  *stop = stopSet_ ? stop_ : duration_;
  return S_OK;
}
HRESULT CAvSplitter::GetCurrentPosition(LONGLONG* current) {
  if (!current) return E_POINTER;
  std::lock_guard lock(lock_);
  *current = start_;
  return S_OK;
}
// Media time is the only format, so conversion copies the value; a null format pointer counts as
// media time.
HRESULT CAvSplitter::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                       const GUID* sourceFormat) {
  if (!target) return E_POINTER;
  if ((targetFormat && !(*targetFormat == TIME_FORMAT_MEDIA_TIME)) ||
      (sourceFormat && !(*sourceFormat == TIME_FORMAT_MEDIA_TIME)))
    return E_INVALIDARG;
  *target = source;
  return S_OK;
}

HRESULT CAvSplitter::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  std::lock_guard lock(lock_);
  DWORD currentMode = currentFlags & AM_SEEKING_PositioningBitsMask;
  DWORD stopMode = stopFlags & AM_SEEKING_PositioningBitsMask;
  if ((currentMode != AM_SEEKING_NoPositioning && !current) || (stopMode != AM_SEEKING_NoPositioning && !stop))
    return E_POINTER;
  REFERENCE_TIME newStart = start_;
  if (currentMode == AM_SEEKING_AbsolutePositioning) newStart = *current;
  if (currentMode == AM_SEEKING_RelativePositioning) newStart = start_ + *current;
  // A relative stop moves from the current stop, or from the duration when none is set. An
  // incremental stop counts from the new start: start 10 s plus 5 s gives a stop at 15 s.
  REFERENCE_TIME newStop = stopSet_ ? stop_ : duration_;
  bool newStopSet = stopSet_;
  if (stopMode == AM_SEEKING_AbsolutePositioning) newStop = *stop, newStopSet = true;
  if (stopMode == AM_SEEKING_RelativePositioning) newStop = newStop + *stop, newStopSet = true;
  if (stopMode == AM_SEEKING_IncrementalPositioning) newStop = newStart + *stop, newStopSet = true;
  // The start is clamped at zero before the stop is checked against it.
  newStart = std::max<REFERENCE_TIME>(0, newStart);
  if (newStopSet && newStop < newStart) return E_INVALIDARG;
  // While stopped or with no file, the values only take effect at the next Pause.
  if (state_ == State_Stopped || !format_) {
    start_ = newStart;
    stop_ = newStop;
    stopSet_ = newStopSet;
    return S_OK;
  }
  // Running: flush everything downstream, restart the streams at the new
  // start. BeginFlush first so no stream stays blocked in its sink.
  StopFeeding();
  for (auto& pin : outputs_)
    if (pin->IsConnected()) pin->DeliverBeginFlush();
  // Packets queued from before the seek are dropped while downstream is flushing.
  for (auto& pin : outputs_) {
    pin->StopStreaming();
    pin->ClearQueue();
  }
  for (auto& pin : outputs_)
    if (pin->IsConnected()) pin->DeliverEndFlush();
  start_ = newStart;
  stop_ = newStop;
  stopSet_ = newStopSet;
  for (auto& pin : outputs_)
    if (pin->IsConnected()) pin->StartStreaming();
  // streamed_ is set so the new feeder seeks, even to a start of zero.
  streamed_ = true;
  StartFeeding();
  return S_OK;
}

HRESULT CAvSplitter::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current) GetCurrentPosition(current);
  if (stop) GetStopPosition(stop);
  return S_OK;
}
HRESULT CAvSplitter::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (earliest) *earliest = 0;
  // The whole file counts as seekable.
  if (latest) *latest = duration_;
  return S_OK;
}
// Only normal speed is supported.
HRESULT CAvSplitter::SetRate(double rate) { return rate == 1.0 ? S_OK : E_NOTIMPL; }
HRESULT CAvSplitter::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}
HRESULT CAvSplitter::GetPreroll(LONGLONG* preroll) {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  return S_OK;
}
