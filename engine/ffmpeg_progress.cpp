#include "engine/ffmpeg_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/convert_job_handler.h"
#include "engine/job_list.h"
#include "engine/param_container.h"
#include "platform/win/windows/window.h"

char ProgressCaptionText[kProgressCaptionBytes] = {};

namespace {
std::mutex caption_mutex;
}  // namespace

std::string CopyProgressCaption() {
  std::lock_guard lock(caption_mutex);
  return std::string(ProgressCaptionText);
}

std::string FormatProgressCaption(double percent, double remainingSeconds) {
  // A range that has run over shows no time left rather than a negative one.
  const int64_t remaining = std::isfinite(remainingSeconds) && remainingSeconds > 0
                                ? static_cast<int64_t>(remainingSeconds)
                                : 0;
  const std::string remainingText =
      FormatArgument("%02d:%02d:%02d", static_cast<int>(remaining / 3600), static_cast<int>(remaining / 60 % 60),
                     static_cast<int>(remaining % 60));
  // A share of at least 0.1 shows that the job runs; more than the whole
  // range is never shown.
  const double shown = std::isfinite(percent) ? std::clamp(percent, 0.1, 100.0) : 0.1;
  return FormatArgument("%.2f %%     Remain : %s", shown, remainingText.c_str());
}

bool UpdateProgressCaption(const std::string& text) {
  const size_t length = std::min(text.size(), kProgressCaptionBytes - 1);
  std::lock_guard lock(caption_mutex);
  if (std::strlen(ProgressCaptionText) == length && std::memcmp(ProgressCaptionText, text.data(), length) == 0) {
    return false;
  }
  std::memcpy(ProgressCaptionText, text.data(), length);
  ProgressCaptionText[length] = '\0';
  return true;
}

void OnFfmpegProgress(const TranscodeProgress* progress, void* dialog) {
  if (!progress || !dialog) return;
  // Called from inside the run: a job list that changed under it is not
  // worth an error thrown through the front end.
  if (CurrentJobIndex < 0 || CurrentJobIndex >= JobList.Size()) return;
  CONVERT_PARAM& job = GetJobAt(CurrentJobIndex);

  job.outputKilobytes = static_cast<int32_t>(
      std::clamp<int64_t>(progress->sizeKilobytes, 0, std::numeric_limits<int32_t>::max()));
  const double length = job.trimEnd - job.trimStart;
  const double position = progress->timeSeconds > length ? 0.0 : progress->timeSeconds;
  job.position = position;
  // An empty or reversed range has no share done; it must not divide by zero.
  const double share = length > 0 ? position / length : 0.0;
  const double percent = std::max(share, 0.001) * 100.0;
  job.remaining = length - position;

  if (UpdateProgressCaption(FormatProgressCaption(percent, length - position))) {
    const auto* window = static_cast<const win::Window*>(dialog);
    win::PostMessage(window->Handle(), WM_CONVERT_JOB, CJ_PROGRESS, static_cast<win::LParam>(percent));
  }
}
