#pragma once

// Audio decoders of the filter kit: compressed audio in, interleaved signed
// 16-bit PCM out. Each one wraps one library (libmad, liba52, libdca, FAAD2,
// Tremor); the graph's decoder filters drive them through this interface.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace dshow {

enum class AudioCodec { kMpegAudio, kAc3, kDts, kAac, kVorbis };

// Name for messages ("MPEG audio", "AC-3", ...).
const char* AudioCodecName(AudioCodec codec);

// "No time stamp" for Decode: the output continues from the last block.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

struct AudioStreamInfo {
  AudioCodec codec = AudioCodec::kMpegAudio;
  int sampleRate = 0;  // as the container says; 0 = unknown
  int channels = 0;    // as the container says; 0 = unknown
  // Codec private data: AAC AudioSpecificConfig; Vorbis headers (Xiph
  // lacing as in Matroska, or three 16-bit length-prefixed packets).
  std::vector<uint8_t> codecPrivate;
};

// Interleaved signed 16-bit PCM; times in 100 ns units.
struct PcmBlock {
  static constexpr size_t kMaxBytes = 64 * 1024;

  std::vector<int16_t> samples;
  int channels = 0;
  int sampleRate = 0;
  int64_t start = 0;
  int64_t stop = 0;

  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;

  // Prepares the decoder for one stream; may be called again for another.
  virtual bool Open(const AudioStreamInfo& info, std::string& error) = 0;

  // Takes the next piece of the stream. MPEG audio, AC-3, DTS and ADTS AAC
  // accept any slicing of the byte stream (what does not yet make a whole
  // frame waits for the next call); raw AAC and Vorbis take one packet a
  // call. start100ns stamps the first frame that begins in this piece; with
  // kNoTime the output continues from the previous block. Returns false with
  // a message when part of the data could not be decoded; what could be
  // decoded is in out all the same and the decoder stays usable.
  virtual bool Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
                      std::string& error) = 0;

  // Forgets buffered data and decoder history (after a seek).
  virtual void Flush() = 0;

  // End of stream: decodes what is still buffered, then forgets it.
  virtual void Drain(std::vector<PcmBlock>& out) = 0;
};

// The decoder for codec, not yet opened.
std::unique_ptr<AudioDecoder> CreateAudioDecoder(AudioCodec codec);

}  // namespace dshow
