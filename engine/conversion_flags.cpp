#include "engine/conversion_flags.h"

std::atomic<int> UserStopFlag{0};
std::atomic<int> ActiveConversionMode{0};
std::atomic<int> FeedStopFlag{0};
WaitableFlag FeedDoneFlag{0};
std::atomic<int> StallCheckSecond{-1};
std::atomic<double> StallCheckPosition{-1.0};
