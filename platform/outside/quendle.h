#pragma once

#include <string>

#include "platform/outside/outside_encoders.h"

// The ASF writer: WMV 8 video (this FFmpeg has no WMV 9 encoder) and WMA 2
// sound in an ASF file. Commands (outside::WriterCommand): 0 opens the output
// from the record's open fields, 1 writes the planar YUV 4:2:0 picture and 2
// the 16-bit PCM block held in the sample fields, 3 finishes the file; 3 is
// harmless without an open, and an open may follow a close for the next job.
// Returns 0, or -1 with QuendleLastError() naming the file and the cause.
// Commands 0-2 come from one feed thread and 3 from the UI thread once that
// thread has ended; the writer's state is guarded all the same.
int QUENDLECMD(int command, QUENDLE_CmdPara_t* params);

// Text of the last failed command, "quendle: " and the cause; an open clears
// it (but keeps the failure of finishing a previous file it had to close).
std::string QuendleLastError();
