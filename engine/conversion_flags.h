#pragma once

#include <atomic>

#include "engine/waitable_flag.h"

// Process-wide flags of the conversion queue. The UI thread sets and reads
// them; feed threads and renderer callbacks poll some of them, so all are
// atomics.

// Set by the Stop and Exit commands; cleared when a job starts.
extern std::atomic<int> UserStopFlag;
// The mode (graph or in-process) of the job started last.
extern std::atomic<int> ActiveConversionMode;
// Asks the feed thread and the renderer callbacks to let go; set only when a
// job ends, cleared when the sample rings are reset. Every store notifies
// the rings' signal (sample_rings.h), on which both of them wait.
extern WaitableFlag FeedStopFlag;
// Set by the feed thread when it has left its loop; the queue waits on it
// when a job ends.
extern WaitableFlag FeedDoneFlag;
// The feed thread's memory for its stall check: the wall-clock second and
// the position seen at the last check (-1 for none).
extern std::atomic<int> StallCheckSecond;
extern std::atomic<double> StallCheckPosition;
