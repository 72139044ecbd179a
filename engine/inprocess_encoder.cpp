/*
 * Holds the process-wide stop flag and the in-process encoder's run, stop and argument building.
 * BuildArguments turns the option fields into an FFmpeg-style argument list, skipping any field
 * left at -1 or empty. Encode hands that list to the front end, and Stop raises FfmpegStopSignal
 * and empties the list.
 */
#include "engine/inprocess_encoder.h"

#include <utility>

std::atomic<int> FfmpegStopSignal{0};

CMP4Encoder::~CMP4Encoder() { arguments_.Clear(); }

int CMP4Encoder::Encode() {
  // Without a front end nothing can run, so the run is stopped as on a failure.
  if (!frontEnd_) {
    Stop();
    return -1;
  }
  // Any exception from the front end is caught here and ends as a stopped run returning -1.
  try {
    return frontEnd_->Run(arguments_.Argc(), arguments_.Argv());
  } catch (...) {
    Stop();
    return -1;
  }
}

void CMP4Encoder::Stop() {
  FfmpegStopSignal = 1;
  arguments_.Clear();
}

bool CIpodEncoder::BuildArguments() {
  CParamContainer& list = Arguments();
  list.Clear();
  list.AddOption("-y", "");
  list.AddOption("-i", inputPath);
  if (startTime > 0) list.AddOption("-ss", FormatArgument("%.2f", startTime));
  // -t carries the length, not the end: start 10 and end 70 give "-t 60.00".
  if (startTime < endTime) list.AddOption("-t", FormatArgument("%.2f", endTime - startTime));
  if (!title.empty()) list.AddOption("-title", title);
  if (!videoCodec.empty()) list.AddOption("-vcodec", videoCodec);
  if (outputWidth > 0 && outputHeight > 0) list.AddOption("-s", FormatArgument("%dX%d", outputWidth, outputHeight));

  const std::pair<const char*, int32_t> padCrop[] = {
      {"-padtop", padTop},     {"-padbottom", padBottom},   {"-padleft", padLeft},   {"-padright", padRight},
      {"-croptop", cropTop},   {"-cropbottom", cropBottom}, {"-cropleft", cropLeft}, {"-cropright", cropRight},
  };
  for (const auto& [option, amount] : padCrop) {
    if (amount > 0) list.AddOption(option, FormatArgument("%d", amount));
  }

  if (frameRate > 0) list.AddOption("-r", FormatArgument("%f", frameRate));
  if (videoBitRate > 0) list.AddOption("-b", FormatArgument("%dk", videoBitRate));
  if (!audioCodec.empty()) list.AddOption("-acodec", audioCodec);
  // Volume starts at 256 and channels at 2, so both are passed unless set to 0 or below.
  if (volume > 0) list.AddOption("-vol", FormatArgument("%d", volume));
  if (channels > 0) list.AddOption("-ac", FormatArgument("%d", channels));
  if (audioBitRate > 0) list.AddOption("-ab", FormatArgument("%fk", audioBitRate));
  if (sampleRate > 0) list.AddOption("-ar", FormatArgument("%d", sampleRate));
  if (!container.empty()) list.AddOption("-f", container);
  // The output path goes last, with an empty option name.
  if (!outputPath.empty()) list.AddOption("", outputPath);
  return !list.HasError();
}
