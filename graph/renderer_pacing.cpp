#include "graph/renderer_pacing.h"

std::atomic<int64_t> LastVideoSampleTime{0};
std::atomic<int64_t> LastAudioSampleTime{0};
std::atomic<int> AudioAheadFlag{0};
std::atomic<bool> VideoStreamLive{false};
std::atomic<bool> AudioStreamLive{false};
