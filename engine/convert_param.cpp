/*
 * Resets a job record's codec settings or run-status fields, and tells whether its range reaches
 * the source's end.
 */
#include "engine/convert_param.h"

void CONVERT_PARAM::ResetCodecSettings() {
  nameCounter = 1;
  videoCodec.clear();
  outputSizeText.clear();
  audioCodec.clear();
  outputWidth = 0;
  outputHeight = 0;
  videoBitRate = 0;
  frameRate = 0;
  audioOnly = 0;
  channels = 0;
  sampleRate = 0;
  audioBitRate = 0;
  volume = 0;
}

void CONVERT_PARAM::ResetRunStatus() {
  status = 0;
  outputKilobytes = 0;
  position = 0;
  remaining = 0;
}

// A duration of 0 or less never counts as reaching the end.
bool CONVERT_PARAM::RangeEndsAtSourceEnd() const { return duration > 0 && trimEnd >= duration; }
