#include "engine/conversion_flags.h"

#include "engine/sample_rings.h"

// Made here, before the flag that notifies it.
WaitSignal RingSignal;

std::atomic<int> UserStopFlag{0};
std::atomic<int> ActiveConversionMode{0};
WaitableFlag FeedStopFlag{0, &RingSignal};
WaitableFlag FeedDoneFlag{0};
std::atomic<int> StallCheckSecond{-1};
std::atomic<double> StallCheckPosition{-1.0};
