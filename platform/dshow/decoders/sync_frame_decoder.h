#pragma once

// Common frame hunting for the byte-stream codecs whose frames start with a
// sync word and state their own length (AC-3, DTS, ADTS AAC): find a frame,
// wait until all of it has arrived, hand it whole to the library, and on
// anything that is not a frame step one byte and look again.

#include "platform/dshow/decoders/audio_decoder.h"
#include "platform/dshow/decoders/pcm_output.h"
#include "platform/dshow/decoders/stamped_bytes.h"

namespace dshow {

class SyncFrameDecoder : public AudioDecoder {
 public:
  bool Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
              std::string& error) override;
  void Flush() override;
  void Drain(std::vector<PcmBlock>& out) override;

 protected:
  // Bytes needed to tell a frame's length.
  virtual size_t HeaderSize() const = 0;
  // Length of the frame at header (HeaderSize() bytes readable), 0 when no frame starts there.
  virtual size_t FrameSize(const uint8_t* header) = 0;
  // Whole-frame check once all of it is there (checksums).
  virtual bool FrameIsSound(const uint8_t* frame, size_t size) { return true; }
  // Stands in for a frame that failed its check but is followed by the next
  // frame, so it really was one: silence of its length keeps the time line.
  virtual void ConcealFrame(const uint8_t* frame, size_t size, std::vector<PcmBlock>& out) {}
  // Decodes one frame; frame is followed by kPadding zero bytes. False = damaged.
  virtual bool DecodeFrame(uint8_t* frame, size_t size, std::vector<PcmBlock>& out) = 0;
  // Drops the library's history (after a seek).
  virtual void ResetLibrary() = 0;
  virtual const char* CodecName() const = 0;

  void ClearInput();

  // Libraries read their bit streams a word or so past the end of a frame.
  static constexpr size_t kPadding = 64;
  PcmTimeline timeline_;

 private:
  StampedBytes input_;
  std::vector<uint8_t> frame_;
};

}  // namespace dshow
