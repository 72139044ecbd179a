#pragma once

#include <string>

#include "engine/param_container.h"
#include "ripper/output_settings.h"

// The ripper's argument vector for sarvex. It differs from the converter's
// (engine/encoder_arguments.h) on purpose: no "-y", "-vn" decided by the
// format rather than the container, "-acodec" passed for every codec
// ("ogg" included), pad or crop computed from the disc's display aspect
// rather than a picture size. Keep the two builders apart.
//
// UI thread. The container's command text is not used by the ripper.

// What the arguments are built from.
struct RipEncoderInput {
  const OUTPUT_SETTINGS& settings;
  int format = 0;      // the current format index
  int aspectMode = 0;  // RipAspectMode
  int aspectX = 0;     // the disc's display aspect, e.g. 16:9
  int aspectY = 0;
};

// Clears `args` and fills it: "-i sarvex", the video, picture, audio and
// container options, the output path last. False when an argument could not
// be stored (a value longer than a slot); `error` then says which.
bool BuildEncoderArgs(CParamContainer& args, const RipEncoderInput& input, std::string& error);

// Pad or crop options for fitting a picture of display aspect a:b into
// c x d, then "-s" with the picture size. Nothing when any of the four is
// 0 or below. The aspects are compared exactly (as real numbers).
void AddAspectArgs(CParamContainer& args, int a, int b, int c, int d, int aspectMode);
