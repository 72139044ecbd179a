/*
 * Wraps a dshow::AudioDecoder, chosen by codec, in a transform filter. Connection checks use the
 * input's WAVEFORMATEX and the codec's subtype list. StartStreaming opens the decoder with the
 * input's rate, channels and codec private data, and Receive decodes each sample into PCM blocks
 * that DeliverBlocks sends on at once. The output keeps the connected channel count, while a
 * change of rate travels as a media type on the sample. A flush, a new segment with different
 * bounds or the end of the stream clears the decoder and the pending blocks, and marks the next
 * output as a discontinuity.
 */
#include "platform/dshow/kit/kit_audio_decoder_filter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

using dshow::AudioCodec;

namespace {

const WAVEFORMATEX* WaveFormat(const CMediaType& mt) {
  return mt.formattype == FORMAT_WaveFormatEx ? mt.FormatAs<WAVEFORMATEX>() : nullptr;
}

// The bytes after WAVEFORMATEX that cbSize claims and the block holds:
// AAC's AudioSpecificConfig, Vorbis's laced headers.
std::vector<std::uint8_t> CodecPrivate(const CMediaType& mt) {
  const WAVEFORMATEX* wfx = WaveFormat(mt);
  if (!wfx) return {};
  std::vector<std::uint8_t> extra = mt.FormatTail(sizeof(WAVEFORMATEX));
  // cbSize may claim more than the block holds, so the shorter length wins; cbSize 40 with 2 bytes
  // present gives 2 bytes.
  extra.resize(std::min<std::size_t>(wfx->cbSize, extra.size()));
  return extra;
}

}  // namespace

CKitAudioDecoderFilter::CKitAudioDecoderFilter(AudioCodec codec, IUnknown* outer, HRESULT* hr)
    : CTransformFilter(ClassIdFor(codec), outer), codec_(codec), decoder_(dshow::CreateAudioDecoder(codec)) {
  // A null decoder from CreateAudioDecoder is reported as E_OUTOFMEMORY.
  if (hr) *hr = decoder_ ? S_OK : E_OUTOFMEMORY;
}

CKitAudioDecoderFilter::~CKitAudioDecoderFilter() { Stop(); }

const CLSID& CKitAudioDecoderFilter::ClassIdFor(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kMpegAudio: return CLSID_KitMpegAudioDecoder;
    case AudioCodec::kAc3: return CLSID_KitAc3Decoder;
    case AudioCodec::kDts: return CLSID_KitDtsDecoder;
    case AudioCodec::kAac: return CLSID_KitAacDecoder;
    // Vorbis, and any value outside the listed ones, reach the return after the switch.
    case AudioCodec::kVorbis: break;
  }
  return CLSID_KitVorbisDecoder;
}

const wchar_t* CKitAudioDecoderFilter::FilterNameFor(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kMpegAudio: return L"MPEG Audio Decoder (libmad)";
    case AudioCodec::kAc3: return L"AC-3 Decoder (liba52)";
    case AudioCodec::kDts: return L"DTS Decoder (libdca)";
    case AudioCodec::kAac: return L"AAC Decoder (FAAD2)";
    case AudioCodec::kVorbis: break;
  }
  return L"Vorbis Decoder (Tremor)";
}

ClassConstructor CKitAudioDecoderFilter::ConstructorFor(AudioCodec codec) {
  // The codec is captured by value, so each registered constructor builds its own codec's filter.
  return [codec](IUnknown* outer, HRESULT* hr) -> CUnknown* { return new CKitAudioDecoderFilter(codec, outer, hr); };
}

const std::vector<GUID>& CKitAudioDecoderFilter::SubtypesFor(AudioCodec codec) {
  // The lists are built once on first use, so the references returned stay valid.
  static const std::vector<GUID> mpeg = {MEDIASUBTYPE_MP3, MEDIASUBTYPE_MPEG1AudioPayload, MEDIASUBTYPE_MPEG1Payload,
                                         MEDIASUBTYPE_MPEG1Packet, MEDIASUBTYPE_MPEG1Audio, MEDIASUBTYPE_MPEG2_AUDIO};
  static const std::vector<GUID> ac3 = {MEDIASUBTYPE_DOLBY_AC3, MEDIASUBTYPE_WAVE_AC3};
  static const std::vector<GUID> dts = {MEDIASUBTYPE_DTS, MEDIASUBTYPE_WAVE_DTS};
  static const std::vector<GUID> aac = {MEDIASUBTYPE_AAC, MEDIASUBTYPE_MP4A, MEDIASUBTYPE_mp4a};
  static const std::vector<GUID> vorbis = {MEDIASUBTYPE_Vorbis};
  switch (codec) {
    case AudioCodec::kMpegAudio: return mpeg;
    case AudioCodec::kAc3: return ac3;
    case AudioCodec::kDts: return dts;
    case AudioCodec::kAac: return aac;
    case AudioCodec::kVorbis: break;
  }
  return vorbis;
}

std::optional<AudioCodec> CKitAudioDecoderFilter::CodecForMediaType(const CMediaType& mt) {
  if (!(mt.majortype == MEDIATYPE_Audio)) return std::nullopt;
  // The first codec whose list holds the subtype is returned.
  for (AudioCodec codec : kAllCodecs) {
    const auto& subtypes = SubtypesFor(codec);
    if (std::find(subtypes.begin(), subtypes.end(), mt.subtype) != subtypes.end()) return codec;
  }
  return std::nullopt;
}

// Reports outChannels_ and outRate_ once outRate_ is nonzero, that is after StartStreaming or a
// delivered block and until StopStreaming; otherwise it derives the format from the connected
// input type.
bool CKitAudioDecoderFilter::OutputFormat(int* channels, int* rate) const {
  // While streaming: the format of the samples now going out.
  if (outRate_ > 0) {
    *channels = outChannels_;
    *rate = outRate_;
    return true;
  }
  // Input() is not const, hence the cast.
  const CMediaType& in = const_cast<CKitAudioDecoderFilter*>(this)->Input()->CurrentMediaType();
  const WAVEFORMATEX* wfx = WaveFormat(in);
  // Without a rate nothing can be announced; otherwise mono stays mono and any other count becomes
  // stereo, so 6 channels at 48000 Hz give 2 channels at 48000.
  if (!wfx || wfx->nSamplesPerSec == 0) return false;
  *channels = wfx->nChannels == 1 ? 1 : 2;
  *rate = static_cast<int>(wfx->nSamplesPerSec);
  return true;
}

HRESULT CKitAudioDecoderFilter::CheckInputType(const CMediaType& mt) {
  // A subtype of no codec gives nullopt, which never equals codec_.
  if (CodecForMediaType(mt) != codec_) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = WaveFormat(mt);
  // The output type is announced at connection, so the rate must be known.
  if (!wfx || wfx->nSamplesPerSec == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  // Vorbis cannot start without its headers; raw AAC carries its config.
  if (codec_ == AudioCodec::kVorbis && CodecPrivate(mt).empty()) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CKitAudioDecoderFilter::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  int channels = 0, rate = 0;
  // There is one output type, and none at all while the format is unknown.
  if (pos > 0 || !OutputFormat(&channels, &rate)) return VFW_S_NO_MORE_ITEMS;
  *mt = Pcm16MediaType(channels, rate);
  return S_OK;
}

HRESULT CKitAudioDecoderFilter::CheckTransform(const CMediaType&, const CMediaType& out) {
  int channels = 0, rate = 0;
  if (!OutputFormat(&channels, &rate)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!(out.majortype == MEDIATYPE_Audio) || !(out.subtype == MEDIASUBTYPE_PCM)) return VFW_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wfx = WaveFormat(out);
  // The output must be 16-bit PCM with exactly the channels and rate that OutputFormat reports.
  if (!wfx || wfx->wBitsPerSample != 16 || wfx->nChannels != channels || static_cast<int>(wfx->nSamplesPerSec) != rate)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CKitAudioDecoderFilter::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  // Asks for 8 buffers of kMaxBlockBytes with alignment 1 and no prefix.
  ALLOCATOR_PROPERTIES request{8, kMaxBlockBytes, 1, 0}, actual{};
  return alloc->SetProperties(&request, &actual);
}

HRESULT CKitAudioDecoderFilter::StartStreaming() {
  const CMediaType& in = Input()->CurrentMediaType();
  const WAVEFORMATEX* wfx = WaveFormat(in);
  if (!wfx) return VFW_E_TYPE_NOT_ACCEPTED;
  dshow::AudioStreamInfo info;
  info.codec = codec_;
  info.sampleRate = static_cast<int>(wfx->nSamplesPerSec);
  info.channels = wfx->nChannels;
  info.codecPrivate = CodecPrivate(in);
  std::string error;
  // A decoder that will not open for this input stops streaming from starting.
  if (!decoder_ || !decoder_->Open(info, error)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The output starts in the connected format.
  outRate_ = 0;
  // outRate_ was zeroed just above, so this reads the connected type rather than a rate left from
  // the last run; it sets both outChannels_ and outRate_.
  OutputFormat(&outChannels_, &outRate_);
  typeChanged_ = false;
  // The first output is a discontinuity, and the first Receive only records the segment rather
  // than flushing.
  discontinuity_ = true;
  segmentKnown_ = false;
  blocks_.clear();
  return S_OK;
}

HRESULT CKitAudioDecoderFilter::StopStreaming() {
  FlushDecoder();
  // Back to the connected format, whatever the stream changed to.
  outRate_ = 0;
  return S_OK;
}

void CKitAudioDecoderFilter::FlushDecoder() {
  if (decoder_) decoder_->Flush();
  blocks_.clear();
  discontinuity_ = true;
}

void CKitAudioDecoderFilter::Flush() { FlushDecoder(); }

void CKitAudioDecoderFilter::FlushOnNewSegment() {
  REFERENCE_TIME start = Input()->SegmentStart(), stop = Input()->SegmentStop();
  // The decoder is flushed only when the bounds differ from those last recorded; the first call
  // just records them.
  if (segmentKnown_ && (start != segmentStart_ || stop != segmentStop_)) FlushDecoder();
  segmentStart_ = start;
  segmentStop_ = stop;
  segmentKnown_ = true;
}

HRESULT CKitAudioDecoderFilter::Receive(IMediaSample* sample) {
  FlushOnNewSegment();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const long size = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  // This comes after FlushOnNewSegment, so even an empty sample records a new segment.
  if (!data || size <= 0) return S_OK;
  // A damaged frame is skipped; what decoded around it still goes out.
  std::string error;
  decoder_->Decode(data, static_cast<std::size_t>(size), timed ? start : dshow::kNoTime, blocks_, error);
  return DeliverBlocks();
}

HRESULT CKitAudioDecoderFilter::EndOfStream() {
  // Drain hands out whatever the decoder still holds; the flush that follows makes the next run
  // start as a discontinuity.
  decoder_->Drain(blocks_);
  DeliverBlocks();
  FlushDecoder();
  return S_OK;
}

HRESULT CKitAudioDecoderFilter::DeliverBlocks() {
  HRESULT hr = S_OK;
  for (const dshow::PcmBlock& block : blocks_) {
    hr = DeliverBlock(block);
    // Delivery stops at the first result other than S_OK, S_FALSE included, and the clear below
    // drops the blocks not yet sent.
    if (hr != S_OK) break;
  }
  blocks_.clear();
  return hr;
}

HRESULT CKitAudioDecoderFilter::DeliverBlock(const dshow::PcmBlock& block) {
  const std::size_t frames = block.Frames();
  // Blocks with no frames or no rate are skipped without error.
  if (frames == 0 || block.sampleRate <= 0) return S_OK;
  // A rate the connection did not announce travels as a type on the sample.
  if (block.sampleRate != outRate_) {
    // The new rate becomes the output rate, and the type is sent with the sample.
    outRate_ = block.sampleRate;
    typeChanged_ = true;
  }
  // The connected channel count stays: mono and stereo are turned into each other.
  const std::int16_t* pcm = block.samples.data();
  if (block.channels != outChannels_) {
    adapted_.assign(frames * outChannels_, 0);
    for (std::size_t i = 0; i < frames; ++i) {
      const std::int16_t* in = pcm + i * block.channels;
      std::int16_t* out = adapted_.data() + i * outChannels_;
      // Going to mono averages the block's channels; 1000 and -200 give 400, and integer division
      // truncates toward zero.
      if (outChannels_ == 1) {
        int sum = 0;
        for (int c = 0; c < block.channels; ++c) sum += in[c];
        out[0] = static_cast<std::int16_t>(sum / block.channels);
      } else {
        // Going to stereo repeats the last channel a block lacks, so mono fills both sides; a
        // wider block keeps its first two channels.
        for (int c = 0; c < outChannels_; ++c) out[c] = in[std::min(c, block.channels - 1)];
      }
    }
    pcm = adapted_.data();
  }

  PcmRun run;
  run.samples = pcm;
  run.frames = static_cast<std::int64_t>(frames);
  run.channels = outChannels_;
  run.rate = block.sampleRate;
  run.start = block.start;
  CMediaType type;
  // A type is built only when the rate has changed; otherwise no type pointer is passed.
  if (typeChanged_) type = Pcm16MediaType(outChannels_, outRate_);
  return DeliverPcmRun(*this, run, discontinuity_, typeChanged_ ? &type : nullptr, typeChanged_);
}
