/*
 * Wraps the opencore AMR-NB encoder. Open creates the encoder state and picks a fixed speech mode
 * from a bit rate. Encode turns one frame of samples into one packed frame, and Close frees the
 * state; calling Close again does nothing.
 */
#include "platform/outside/amr_nb_encoder.h"

#include <opencore-amrnb/interf_enc.h>

namespace outside {
namespace {

// Bit rates of the eight speech modes, MR475 to MR122.
constexpr int kModeBitRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr int kModeCount = sizeof(kModeBitRates) / sizeof(kModeBitRates[0]);

}  // namespace

AmrNbEncoder::~AmrNbEncoder() { Close(); }

int AmrNbEncoder::ModeForBitRate(int64_t bitRate) {
  // The highest mode whose rate does not exceed the request is chosen. Example: 8000 gives index 5
  // (7950), any rate below 4750 gives index 0, and zero or less gives the top mode.
  if (bitRate <= 0) return MR122;
  int mode = MR475;
  for (int candidate = 0; candidate < kModeCount; ++candidate) {
    if (kModeBitRates[candidate] <= bitRate) mode = candidate;
  }
  return mode;
}

bool AmrNbEncoder::Open(int64_t bitRate, std::string& error) {
  Close();
  // No discontinuous transmission: players expect one frame every 20 ms.
  state_ = Encoder_Interface_init(0);
  if (!state_) {
    error = "the AMR-NB encoder could not be initialised";
    return false;
  }
  mode_ = ModeForBitRate(bitRate);
  return true;
}

void AmrNbEncoder::Close() {
  if (state_) Encoder_Interface_exit(state_);
  state_ = nullptr;
}

int AmrNbEncoder::Encode(const int16_t* samples, uint8_t* out) {
  if (!state_) return 0;
  const int written = Encoder_Interface_Encode(state_, static_cast<Mode>(mode_), samples, out, 0);
  // Any size outside 1..kMaxFrameBytes is reported as 0 bytes written.
  return written > 0 && written <= kMaxFrameBytes ? written : 0;
}

int AmrNbEncoder::BitRate() const { return kModeBitRates[mode_]; }

}  // namespace outside
