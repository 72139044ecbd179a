#include "platform/dshow/decoders/sync_frame_decoder.h"

#include <algorithm>
#include <cstring>

namespace dshow {

bool SyncFrameDecoder::Decode(const uint8_t* data, size_t size, int64_t start100ns, std::vector<PcmBlock>& out,
                              std::string& error) {
  if (data == nullptr || size == 0) return true;
  input_.Append(data, size, start100ns);
  int damaged = 0;
  while (input_.Size() >= HeaderSize()) {
    const size_t frameSize = FrameSize(input_.Data());
    if (frameSize == 0) {
      input_.Consume(1);
      continue;
    }
    if (input_.Size() < frameSize) break;  // the rest is still to come
    if (!FrameIsSound(input_.Data(), frameSize)) {
      // A damaged frame or a false sync: the next frame right behind it tells them apart.
      if (input_.Size() < frameSize + HeaderSize()) break;
      if (FrameSize(input_.Data() + frameSize) == 0) {
        input_.Consume(1);
        continue;
      }
      timeline_.Restamp(input_.TakeStamp(0));
      ConcealFrame(input_.Data(), frameSize, out);
      ++damaged;
      input_.Consume(frameSize);
      continue;
    }
    frame_.assign(input_.Data(), input_.Data() + frameSize);
    frame_.resize(frameSize + kPadding, 0);
    timeline_.Restamp(input_.TakeStamp(0));
    if (!DecodeFrame(frame_.data(), frameSize, out)) ++damaged;
    input_.Consume(frameSize);
  }
  if (damaged > 0) {
    error = std::string(CodecName()) + ": " + std::to_string(damaged) + " damaged frame(s) could not be decoded";
    return false;
  }
  return true;
}

void SyncFrameDecoder::ClearInput() {
  input_.Clear();
  timeline_.Reset();
}

void SyncFrameDecoder::Flush() {
  ClearInput();
  ResetLibrary();
}

// Every frame is decoded as soon as it is complete; a partial frame at the
// end of the stream cannot be decoded and is dropped.
void SyncFrameDecoder::Drain(std::vector<PcmBlock>&) { input_.Clear(); }

}  // namespace dshow
