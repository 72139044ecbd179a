#include "graph/renderer_pacing.h"

// Made before the values that notify it (same file, in order).
WaitSignal PacingSignal;

PacingValue<int64_t> LastVideoSampleTime{0};
PacingValue<int64_t> LastAudioSampleTime{0};
PacingValue<int> AudioAheadFlag{0};
PacingValue<bool> VideoStreamLive{false};
PacingValue<bool> AudioStreamLive{false};
