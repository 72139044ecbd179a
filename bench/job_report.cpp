/*
 * Turns the finished job list into convert-job's result lines and explains refused files.
 * PrintJobLines walks JobList by index, pairs each job with the times recorded for its row and
 * checks its output file on disk. RefusedFileCause reads a file with the media probe to put into
 * words why Add turned it down.
 */
#include "bench/job_report.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "engine/convert_job_handler.h"
#include "engine/job_list.h"
#include "engine/media_probe.h"

namespace bench {
namespace {

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

bool PrintJobLines(std::map<int, JobTimes>& times) {
  bool allWritten = true;
  for (int i = 0; i < JobList.Size(); ++i) {
    const CONVERT_PARAM& job = GetJobAt(i);
    // operator[] adds empty times for a row that was never timed, so such a job prints 0.00
    // seconds and, when nothing was written, "no output".
    const JobTimes& t = times[i];
    struct stat info {};
    const bool written = stat(job.outputPath.c_str(), &info) == 0 && info.st_size > 0;
    // Success needs a non-empty output file and a status other than the failed or stopped text.
    const bool ok = written && t.status != kFailedText && t.status != kStoppedText;
    allWritten = allWritten && ok;
    // When no progress was ever seen, the last-progress column falls back to the end time.
    const Clock::time_point last = t.lastProgress.time_since_epoch().count() ? t.lastProgress : t.end;
    std::printf("%s\t%s\t%s\t%.2f\t%.2f\n", job.sourcePath.c_str(), job.outputPath.c_str(),
                ok ? "ok" : ("failed: " + (t.status.empty() ? std::string("no output") : t.status)).c_str(),
                Seconds(t.start, t.end), Seconds(t.start, last));
    // Out at once: a leak report at exit ends the process without flushing.
    std::fflush(stdout);
  }
  return allWritten;
}

std::string RefusedFileCause(const std::string& file) {
  MEDIAFILEINFO probe;
  CMediaInfoProbe reader;
  // Causes are checked in order: an open error first, then an unreadable file or one with zero
  // duration, then the missing tracks.
  const int read = reader.Read(file, probe);
  if (reader.OpenError() != 0) return "it cannot be opened: " + std::generic_category().message(reader.OpenError());
  if (read == 0 || probe.durationSeconds == 0) return "not a media file this program can read";
  // Only graph-mode targets refuse a readable file: the media graph's writers
  // take pictures and sound together.
  if (!probe.hasAudio && !probe.hasVideo) return "it has neither pictures nor sound";
  const std::string graph = ", and the chosen target is converted through the media graph, which needs pictures and sound";
  if (!probe.hasAudio) return "it has no sound" + graph;
  if (!probe.hasVideo) return "it has no pictures" + graph;
  return "not a media file this program can read";
}

}  // namespace bench
