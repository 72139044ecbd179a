/*
 * Decodes MPEG audio layers 1 to 3 with libmad from an arbitrarily sliced byte stream. Decode
 * appends each piece with its stamp to input_ and strips a leading ID3v2 tag. DecodeBuffered then
 * runs libmad over everything buffered, stamps each frame from the byte offset where it starts,
 * and emits it through timeline_, keeping an incomplete last frame for the next call. Open and
 * Flush rebuild the libmad state; Drain decodes what is left and then restarts only the byte
 * stream.
 */
#include "platform/dshow/decoders/mad_decoder.h"

#include <cstring>

namespace dshow {

namespace {

int16_t MadToS16(mad_fixed_t sample) {
  // Adds half of the output's last bit before the shift below drops MAD_F_FRACBITS + 1 - 16 bits,
  // so the result rounds to nearest.
  sample += 1L << (MAD_F_FRACBITS - 16);  // round
  // Clamps to [-1, 1), because MAD_F_ONE itself would shift to 32768, one past the int16 range.
  if (sample >= MAD_F_ONE) sample = MAD_F_ONE - 1;
  if (sample < -MAD_F_ONE) sample = -MAD_F_ONE;
  return int16_t(sample >> (MAD_F_FRACBITS + 1 - 16));
}

// Encoders put a "Xing"/"Info" (or "VBRI") frame first that holds the seek
// table, not sound; decoding it would add a frame of silence and shift every
// time after it.
bool IsInfoFrame(const mad_stream& stream, const mad_header& header) {
  if (header.layer != MAD_LAYER_III) return false;
  const uint8_t* frame = stream.this_frame;
  const size_t length = size_t(stream.next_frame - stream.this_frame);
  const bool mpeg1 = !(header.flags & MAD_FLAG_LSF_EXT) && !(header.flags & MAD_FLAG_MPEG_2_5_EXT);
  const bool mono = header.mode == MAD_MODE_SINGLE_CHANNEL;
  // The tag follows the 4-byte header, an optional 2-byte CRC and the side information. For MPEG-1
  // stereo without a CRC that is 4 + 32 = 36.
  const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t crc = (header.flags & MAD_FLAG_PROTECTION) ? 2 : 0;
  const size_t xing = 4 + crc + sideInfo;
  if (length >= xing + 4 && (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0))
    return true;
  return length >= 36 + 4 && std::memcmp(frame + 36, "VBRI", 4) == 0;
}

}  // namespace

MadDecoder::MadDecoder() {
  mad_stream_init(&stream_);
  mad_frame_init(&frame_);
  mad_synth_init(&synth_);
}

MadDecoder::~MadDecoder() {
  mad_synth_finish(&synth_);
  mad_frame_finish(&frame_);
  mad_stream_finish(&stream_);
}

void MadDecoder::ResetLibrary() {
  mad_synth_finish(&synth_);
  mad_frame_finish(&frame_);
  mad_stream_finish(&stream_);
  mad_stream_init(&stream_);
  mad_frame_init(&frame_);
  mad_synth_init(&synth_);
  input_.Clear();
  timeline_.Reset();
  // Re-arms the Xing check and the ID3 tag search for the new stream.
  atStreamStart_ = true;
  tagChecked_ = false;
  tagBytesLeft_ = 0;
}

bool MadDecoder::Open(const AudioStreamInfo& info, std::string& error) {
  if (info.codec != AudioCodec::kMpegAudio) {
    error = std::string("MPEG audio decoder cannot decode ") + AudioCodecName(info.codec);
    return false;
  }
  ResetLibrary();
  timeline_ = PcmTimeline();
  return true;
}

void MadDecoder::Flush() { ResetLibrary(); }

bool MadDecoder::SkipLeadingTag() {
  if (tagChecked_) return true;
  if (input_.Size() < 10) return false;
  const uint8_t* head = input_.Data();
  if (std::memcmp(head, "ID3", 3) == 0 && head[3] != 0xFF && head[4] != 0xFF &&
      ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0) {
    const size_t size = (size_t(head[6]) << 21) | (size_t(head[7]) << 14) | (size_t(head[8]) << 7) | head[9];
    tagBytesLeft_ = 10 + size + ((head[5] & 0x10) ? 10 : 0);
  }
  tagChecked_ = true;
  return true;
}

void MadDecoder::EmitFrame(std::vector<PcmBlock>& out) {
  const mad_pcm& pcm = synth_.pcm;
  const int channels = pcm.channels;
  pcm_.resize(size_t(pcm.length) * channels);
  for (unsigned i = 0; i < pcm.length; ++i) {
    for (int c = 0; c < channels; ++c) pcm_[size_t(i) * channels + c] = MadToS16(pcm.samples[c][i]);
  }
  timeline_.Emit(pcm_.data(), pcm.length, channels, int(pcm.samplerate), out);
}

int MadDecoder::DecodeBuffered(std::vector<PcmBlock>& out) {
  int damaged = 0;
  // Every buffered byte is handed over; what earlier calls decoded has already been consumed from
  // input_.
  mad_stream_buffer(&stream_, input_.Data(), input_.Size());
  for (;;) {
    if (mad_frame_decode(&frame_, &stream_) == -1) {
      // An incomplete frame at the end stays buffered for the next call.
      if (stream_.error == MAD_ERROR_BUFLEN) break;
      if (!MAD_RECOVERABLE(stream_.error)) {
        // Nothing more can come out of this buffer; start over with the next data.
        stream_.next_frame = stream_.bufend;
        ++damaged;
        break;
      }
      // Errors from 0x200 on are in a frame whose header was sound: keep its
      // place in time with silence (the first frames after a seek lack their
      // bit reservoir and land here too).
      if (stream_.error >= 0x200 && frame_.header.samplerate != 0) {
        // The stamp is looked up by the frame's byte offset in the buffer.
        timeline_.Restamp(input_.TakeStamp(size_t(stream_.this_frame - input_.Data())));
        timeline_.EmitSilence(32 * MAD_NSBSAMPLES(&frame_.header), MAD_NCHANNELS(&frame_.header),
                              int(frame_.header.samplerate), out);
        ++damaged;
        atStreamStart_ = false;
      }
      continue;
    }
    const bool first = atStreamStart_;
    atStreamStart_ = false;
    // An info frame passes its stamp on to the first frame of sound.
    timeline_.Restamp(input_.TakeStamp(size_t(stream_.this_frame - input_.Data())));
    if (first && IsInfoFrame(stream_, frame_.header)) continue;
    mad_synth_frame(&synth_, &frame_);
    EmitFrame(out);
  }
  // Keeps everything from the first undecoded frame on, so the next call completes a partial
  // frame.
  input_.Consume(size_t(stream_.next_frame - input_.Data()));
  return damaged;
}

bool MadDecoder::Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
                        std::string& error) {
  if (data == nullptr || size == 0) return true;
  size_t skip = 0;
  // The rest of a tag that began in an earlier piece is dropped before buffering.
  if (tagBytesLeft_ > 0) {
    skip = std::min(tagBytesLeft_, size);
    tagBytesLeft_ -= skip;
  }
  input_.Append(data + skip, size - skip, start100ns);
  // With fewer than 10 bytes so far, wait for the rest of the tag header.
  if (!SkipLeadingTag()) return true;
  if (tagBytesLeft_ > 0) {
    const size_t now = std::min(tagBytesLeft_, input_.Size());
    input_.Consume(now);
    tagBytesLeft_ -= now;
    // Every byte so far belonged to the tag.
    if (input_.Size() == 0) return true;
  }
  if (DecodeBuffered(out) > 0) {
    error = "MPEG audio: damaged frames were replaced with silence";
    return false;
  }
  return true;
}

void MadDecoder::Drain(std::vector<PcmBlock>& out) {
  if (input_.Size() > 0 && tagBytesLeft_ == 0) {
    // libmad decodes a frame only with MAD_BUFFER_GUARD bytes after it.
    static const uint8_t guard[MAD_BUFFER_GUARD] = {};
    input_.Append(guard, sizeof guard, kNoTime);
    tagChecked_ = true;
    DecodeBuffered(out);
  }
  input_.Clear();
  // Only the byte stream restarts. Synthesis state and the timeline carry over, so output after
  // Drain keeps counting unless a new stamp arrives.
  mad_stream_finish(&stream_);
  mad_stream_init(&stream_);
  atStreamStart_ = true;
  tagChecked_ = false;
  tagBytesLeft_ = 0;
}

}  // namespace dshow
