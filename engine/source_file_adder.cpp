/*
 * Decides whether and how a source file can be converted to the target held in the global
 * CurrentJob, and turns an accepted file into a job. AddJobForFile probes the file and refuses it
 * when it cannot be opened or is not usable media. Otherwise it fills CurrentJob, appends the
 * probe result to SourceInfoList and the job to JobList, and writes the job's row through the
 * JobListPort. CheckConversionSupport reads CurrentJob's category and codecs, so the target must
 * be set there before either function runs.
 */
#include "engine/source_file_adder.h"

#include <system_error>

#include "engine/ascii_text.h"
#include "engine/convert_param.h"
#include "engine/job_list.h"
#include "engine/media_probe.h"
#include "engine/path_utils.h"

namespace {

constexpr int kRealMediaCategory = 11;

}  // namespace

int CheckConversionSupport(const std::string& sourcePath, const std::string& /*outputName*/) {
  const std::string ext = GetPathPart(kPathExtension, sourcePath);
  // The ASF writer and the RealMedia category need the graph, which cannot
  // decode these two.
  const bool needsGraphTarget = CurrentJob.category == kRealMediaCategory ||
                                EqualsIgnoringCase(CurrentJob.audioCodec, "wmav3") ||
                                EqualsIgnoringCase(CurrentJob.videoCodec, "wmv3");
  // Example: a .MOV source with a wmv3 video target is refused, while the same source with any
  // other target falls through to in-process.
  if ((EqualsIgnoringCase(ext, ".swf") || EqualsIgnoringCase(ext, ".mov")) && needsGraphTarget) return kConversionRefused;
  if (needsGraphTarget || EqualsIgnoringCase(ext, ".rm") || EqualsIgnoringCase(ext, ".rmvb") || EqualsIgnoringCase(ext, ".mp4") ||
      EqualsIgnoringCase(ext, ".mkv")) {
    return kConversionGraph;
  }
  return kConversionInProcess;
}

std::string CannotOpenSourceText(const std::string& sourcePath, int error) {
  return "The file \"" + sourcePath + "\" cannot be opened: " + std::generic_category().message(error) + ".";
}

bool AddJobForFile(const std::string& sourcePath, const std::string& outputName, MEDIAFILEINFO& probeResult,
                   JobListPort& jobList, PromptsPort& prompts) {
  CMediaInfoProbe probe;
  // A failed read only warns; the open error and the duration test below still decide whether the
  // file is refused.
  if (probe.Read(sourcePath, probeResult) == 0) {
    prompts.ShowMessageBox("information", false,
                           "Fail to get the media information of  " + sourcePath + " file!", 0);
  }
  // A file the user may not read is not a broken one: the system says why.
  if (probe.OpenError() != 0) {
    prompts.ShowSystemMessageBox(CannotOpenSourceText(sourcePath, probe.OpenError()), "information");
    return false;
  }
  // A zero duration always refuses. A file missing its video or audio stream is refused only when
  // it would go through the graph, for example an audio-only .mp4.
  const bool refused =
      probeResult.durationSeconds == 0 ||
      ((!probeResult.hasVideo || !probeResult.hasAudio) &&
       CheckConversionSupport(sourcePath, outputName) == kConversionGraph);
  if (refused) {
    prompts.ShowSystemMessageBox(kUnsupportedFileText, "information");
    return false;
  }

  SourceInfoList.Append(probeResult);
  CurrentJob.sourcePath = sourcePath;
  CurrentJob.outputPath = outputName;
  CurrentJob.trimStart = 0;
  // The trim covers the whole file, from 0 to the probed duration.
  CurrentJob.trimEnd = static_cast<double>(probeResult.durationSeconds);
  CurrentJob.duration = static_cast<double>(probeResult.durationSeconds);
  CurrentJob.outputBaseName = GetPathPart(kPathFileName, sourcePath);
  CurrentJob.ResetRunStatus();

  CurrentJobIndex = JobList.Append(CurrentJob);
  jobList.SetJobRowText(CurrentJobIndex, sourcePath, outputName, 0, static_cast<int>(probeResult.durationSeconds),
                        "-");
  return true;
}
