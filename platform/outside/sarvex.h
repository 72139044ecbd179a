#pragma once

#include <cstdint>
#include <string>

// The general encoder library. An encode is described by an FFmpeg-style
// argument vector and fed with decoded pictures (planar YUV 4:2:0) and
// interleaved 16-bit PCM; the output is any format of the name table
// (platform/outside/codec_names.h). Calls per job: fnStartSarvex, any
// number of pictures and blocks in start order, fnStopSarvex; the next job
// may follow. Start and stop come from one thread, the data calls from
// another, never at the same time. Every call returns 0 on success and -1
// on failure, with the cause in SarvexLastError; none throws.
extern "C" {

// argv as the argument builders make it: "-i sarvex" names this library
// as the source, the last argument is the output path. The aspect is
// already in the size, pad and crop options and duration only says how
// long the job runs, so neither changes the encode. A file that cannot be
// created fails here; the encoders are set up with the first data, since
// the source's picture size and rates are only known then.
int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration);

// start: 100 ns units from the start of the converted range; data is read
// during the call only.
int fnEncodeVideoData(int width, int height, int64_t start, uint8_t* data, int size);
int fnEncodeAudioData(int channels, int sampleRate, int64_t start, uint8_t* data, int size);

// Flushes the encoders and finishes the file. Harmless without a start.
int fnStopSarvex();

}  // extern "C"

// The message of the last failed call of this job (since fnStartSarvex),
// "" when none failed.
std::string SarvexLastError();
