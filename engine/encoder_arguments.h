#pragma once

#include <string>

#include "engine/convert_dialog_ports.h"
#include "engine/inprocess_encoder.h"
#include "engine/param_container.h"

// The argument vector of the current graph-mode job, handed to the general
// outside encoder. Process-wide; holds the last job's list until the next build.
extern CParamContainer EncoderArguments;

// A copy of EncoderArguments' command text.
std::string GetArgumentText();

// Where AddPadCropArguments puts its result.
enum PadCropTarget {
  kPadCropToEncoderArguments = 1,
  kPadCropToInProcessEncoder = 2,
};

// Fits a sourceWidth x sourceHeight picture into outputWidth x outputHeight
// by aspect mode (0 pad, 2 crop, anything else stretch): adds the size, pad
// and crop options to EncoderArguments, or stores them into the in-process
// encoder's fields. Does nothing when any size is 0.
void AddPadCropArguments(CMP4Encoder& inProcessEncoder, int sourceWidth, int sourceHeight, int outputWidth,
                         int outputHeight, int aspectMode, int target);

// Prepares the job at CurrentJobIndex for its run and gives it its unique
// output path in the output folder (SavePathInUse). Graph mode: builds
// EncoderArguments and shows their command text in the system message box;
// in-process mode: fills the in-process encoder's fields. An empty job list
// builds nothing. False, with error set and no message box, when the argument
// list refused a text; a CurrentJobIndex outside the list raises
// win::InvalidArgumentError.
bool BuildSarvexArguments(PromptsPort& prompts, CIpodEncoder& inProcessEncoder, std::string& error);
