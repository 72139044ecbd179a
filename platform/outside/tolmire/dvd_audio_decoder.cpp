/*
 * Decodes DVD audio substreams into 16-bit PCM for a transform filter. Receive reads the substream
 * id from each sample's first byte and passes it to Select, which keeps or replaces the decoder.
 * The payload then goes to that decoder, whose PCM blocks collect in blocks_. DeliverBlocks sends
 * them downstream through DeliverBlock, which splits each block into buffers of at most
 * kMaxBlockBytes and times each piece from the block's start. StartStreaming drops the decoder,
 * while Flush only empties it. Both make the next sample wait for a time stamp and make the next
 * output carry a discontinuity and the media type.
 */
#include "platform/outside/tolmire/dvd_audio_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/com/reference_time.h"
#include "platform/outside/tolmire/dvd_lpcm_decoder.h"
#include "platform/outside/tolmire/dvd_media_types.h"

namespace tolmire {
namespace {

// kNone marks ids outside the four ranges; Select refuses them, and an id_ of -1 maps here too.
enum class Coding { kNone, kAc3, kDts, kLpcm, kMpeg };

Coding CodingOf(int id) {
  if (id >= 0x80 && id <= 0x87) return Coding::kAc3;
  if (id >= 0x88 && id <= 0x8F) return Coding::kDts;
  if (id >= 0xA0 && id <= 0xA7) return Coding::kLpcm;
  if (id >= 0xC0 && id <= 0xC7) return Coding::kMpeg;
  return Coding::kNone;
}

}  // namespace

CDvdAudioDecoder::CDvdAudioDecoder(HRESULT* hr) : CTransformFilter(CLSID_DvdAudioDecoder) {
  if (hr) *hr = S_OK;
}

CDvdAudioDecoder::~CDvdAudioDecoder() { Stop(); }

HRESULT CDvdAudioDecoder::CheckInputType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_DvdSoundSubstream ? S_OK
                                                                                         : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDvdAudioDecoder::CheckTransform(const CMediaType&, const CMediaType& out) {
  return out.majortype == MEDIATYPE_Audio && out.subtype == MEDIASUBTYPE_PCM ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Only one output type is offered, built from the last block's format; before any block it is 2
// channels at 48000.
HRESULT CDvdAudioDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = Pcm16MediaType(channels_, rate_);
  return S_OK;
}

// The caller's proposal is ignored: the request is 8 buffers of kMaxBlockBytes, align 1, no
// prefix. The allocator may grant less, which DeliverBlock checks per buffer.
HRESULT CDvdAudioDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  ALLOCATOR_PROPERTIES request{8, kMaxBlockBytes, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

// Unlike Flush, this drops the decoder; with id_ at -1, CodingOf gives kNone, so the next Select
// builds a new one.
HRESULT CDvdAudioDecoder::StartStreaming() {
  typeAnnounced_ = false;
  awaitingTime_ = true;
  id_ = -1;
  decoder_.reset();
  discontinuity_ = true;
  return S_OK;
}

void CDvdAudioDecoder::Flush() {
  typeAnnounced_ = false;
  awaitingTime_ = true;
  if (decoder_) decoder_->Flush();
  blocks_.clear();
  discontinuity_ = true;
}

bool CDvdAudioDecoder::Select(int id) {
  const Coding coding = CodingOf(id);
  if (coding == Coding::kNone) return false;
  // The same coding keeps its decoder, even across ids such as 0x80 to 0x81; only a different id
  // flushes it.
  if (decoder_ && CodingOf(id_) == coding) {
    // Another stream of the same coding: its history is not this one's.
    if (id != id_) {
      decoder_->Flush();
      awaitingTime_ = true;
    }
    id_ = id;
    return true;
  }
  awaitingTime_ = true;
  dshow::AudioStreamInfo info;
  switch (coding) {
    case Coding::kAc3: info.codec = dshow::AudioCodec::kAc3; break;
    case Coding::kDts: info.codec = dshow::AudioCodec::kDts; break;
    case Coding::kMpeg: info.codec = dshow::AudioCodec::kMpegAudio; break;
    default: break;
  }
  std::unique_ptr<dshow::AudioDecoder> decoder;
  // The LPCM decoder is opened with an info whose codec the switch left at its default.
  if (coding == Coding::kLpcm)
    decoder = std::make_unique<DvdLpcmDecoder>();
  else
    decoder = dshow::CreateAudioDecoder(info.codec);
  std::string error;
  // On failure decoder_ and id_ keep their old values, yet Receive drops the sample because Select
  // returned false.
  if (!decoder || !decoder->Open(info, error)) return false;
  decoder_ = std::move(decoder);
  id_ = id;
  return true;
}

HRESULT CDvdAudioDecoder::Receive(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const int size = sample->GetActualDataLength();
  if (!data || size < 2) return S_OK;
  if (sample->IsDiscontinuity() == S_OK) discontinuity_ = true;
  if (!Select(data[0])) return S_OK;  // a coding nobody decodes here: silence
  REFERENCE_TIME start = 0, stop = 0;
  // A sample whose GetTime fails counts as untimed.
  const std::int64_t stamp = SUCCEEDED(sample->GetTime(&start, &stop)) ? start : dshow::kNoTime;
  // After a start, a flush or a switch the decoder's time line is gone: a
  // sound without a time of its own would be timed from what came before.
  if (awaitingTime_ && stamp == dshow::kNoTime) return S_OK;
  awaitingTime_ = false;
  // LPCM keeps its header (the id is its first byte); the others start after the id.
  const bool lpcm = CodingOf(data[0]) == Coding::kLpcm;
  const std::uint8_t* payload = lpcm ? data : data + 1;
  const std::size_t length = lpcm ? std::size_t(size) : std::size_t(size - 1);
  std::string error;
  // Damaged frames are skipped by the decoders; what decoded goes on.
  decoder_->Decode(payload, length, stamp, blocks_, error);
  return DeliverBlocks();
}

HRESULT CDvdAudioDecoder::EndOfStream() {
  if (decoder_) decoder_->Drain(blocks_);
  return DeliverBlocks();
}

HRESULT CDvdAudioDecoder::DeliverBlocks() {
  HRESULT hr = S_OK;
  for (const dshow::PcmBlock& block : blocks_) {
    hr = DeliverBlock(block);
    if (FAILED(hr)) break;
  }
  blocks_.clear();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CDvdAudioDecoder::DeliverBlock(const dshow::PcmBlock& block) {
  const std::size_t frames = block.Frames();
  // Empty or malformed blocks are dropped silently. A format change only marks the type for
  // announcing on the next buffer.
  if (frames == 0 || block.sampleRate <= 0 || block.channels <= 0) return S_OK;
  if (block.channels != channels_ || block.sampleRate != rate_) {
    channels_ = block.channels;
    rate_ = block.sampleRate;
    typeAnnounced_ = false;
  }
  const std::size_t frameBytes = std::size_t(channels_) * 2;
  // Frames per buffer. For 2 channels this is 65536 / 4 = 16384; for 6 channels it is 65536 / 12 =
  // 5461, which uses 65532 bytes.
  const std::size_t perBlock = kMaxBlockBytes / frameBytes;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min(perBlock, frames - done);
    ComPtr<IMediaSample> out;
    HRESULT hr = Output()->GetDeliveryBuffer(out.Put(), nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    if (std::size_t(out->GetSize()) < count * frameBytes) return E_UNEXPECTED;
    BYTE* dst = nullptr;
    out->GetPointer(&dst);
    // The samples are indexed per sample, not per byte, hence done * channels_.
    std::memcpy(dst, block.samples.data() + done * channels_, count * frameBytes);
    out->SetActualDataLength(LONG(count * frameBytes));
    // Each piece is timed from the block's start and its frame offset. It is not chained from the
    // previous piece, so rounding does not add up over a long block.
    REFERENCE_TIME start = block.start + REFERENCE_TIME(done) * kUnitsPerSecond / rate_;
    REFERENCE_TIME stop = block.start + REFERENCE_TIME(done + count) * kUnitsPerSecond / rate_;
    out->SetTime(&start, &stop);
    out->SetSyncPoint(TRUE);
    out->SetDiscontinuity(discontinuity_);
    discontinuity_ = false;
    const bool announcing = !typeAnnounced_;
    if (announcing) {
      CMediaType type = Pcm16MediaType(channels_, rate_);
      out->SetMediaType(&type);
      typeAnnounced_ = true;
    }
    hr = DeliverSample(out.Get());
    // A block the renderer did not take (a flush) took its type with it.
    if (hr != S_OK && announcing) typeAnnounced_ = false;
    if (FAILED(hr)) return hr;
    done += count;
  }
  return S_OK;
}

}  // namespace tolmire
