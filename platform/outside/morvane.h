#pragma once

#include <string>

#include "platform/outside/outside_encoders.h"

// The RealMedia writer: RealVideo 2.0 at 25 frames a second with AC-3 sound,
// or RealAudio 14.4 for the slowest profiles, in a RealMedia file. The record's
// profile number picks the bit rates (real_media_profiles.h); the picture
// size is the record's output size. Commands (outside::WriterCommand): 0 opens
// the output from the record's open fields, 1 writes the planar YUV 4:2:0
// picture and 2 the 16-bit PCM block held in the sample fields, 3 finishes the
// file; 3 is harmless without an open, and an open may follow a close for the
// next job. Returns 0, or -1 with MorvaneLastError() naming the file and the
// cause. Commands 0-2 come from one feed thread and 3 from the UI thread once
// that thread has ended; the writer's state is guarded all the same.
int morvane_cmd(int command, MORVANE_Cmd_t* params);

// Text of the last failed command, "morvane: " and the cause; an open clears
// it (but keeps the failure of finishing a previous file it had to close).
std::string MorvaneLastError();
