#pragma once

#include <cstddef>
#include <string>

#include "engine/ffmpeg_front_end.h"

// The progress text last posted to the main dialog, shown as the caption of
// the running job's progress bar. Written by the feed threads and the
// in-process run, one job at a time, and read by the UI thread: both sides
// go through UpdateProgressCaption and CopyProgressCaption, which hold a
// lock, so a reader never sees half a text.
inline constexpr size_t kProgressCaptionBytes = 260;
extern char ProgressCaptionText[kProgressCaptionBytes];

// The text as it stands, whole.
std::string CopyProgressCaption();

// The progress text: percent with two decimals (at least 0.1, at most 100)
// and the remaining whole seconds as hours:minutes:seconds.
std::string FormatProgressCaption(double percent, double remainingSeconds);

// Copies text into ProgressCaptionText when it differs; true when it did.
// Longer texts are cut to fit.
bool UpdateProgressCaption(const std::string& text);

// The progress callback of an in-process run: dialog is the main dialog (a
// win::Window*). Updates the current job's size, position and remaining
// time, and posts WM_CONVERT_JOB / CJ_PROGRESS with the percent when the
// progress text changed. Nothing without a dialog, a record or a current job.
void OnFfmpegProgress(const TranscodeProgress* progress, void* dialog);
