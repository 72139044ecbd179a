#pragma once

#include <string>

#include "engine/convert_dialog_ports.h"
#include "engine/media_file_info.h"

// Whether a source can be converted to the target held in CurrentJob, and
// how: kConversionRefused, kConversionGraph or kConversionInProcess. The
// output name is not consulted.
int CheckConversionSupport(const std::string& sourcePath, const std::string& outputName);

inline constexpr const char* kUnsupportedFileText =
    "Our software dont' support this video file, maybe the file has broken";

// What adding a source that cannot be opened says: the path and the
// system's reason for error (an errno), "Permission denied" say.
std::string CannotOpenSourceText(const std::string& sourcePath, int error);

// Turns one source file into a job: probes it into probeResult, builds the
// job in CurrentJob from the current profile settings and appends both to
// the job lists and a row to the job list. The caller has stored the
// conversion mode in CurrentJob. Returns false when the file was refused:
// one that cannot be opened with the system's reason, one that opens but is
// no media (or lacks a stream the graph needs) with kUnsupportedFileText.
bool AddJobForFile(const std::string& sourcePath, const std::string& outputName, MEDIAFILEINFO& probeResult,
                   JobListPort& jobList, PromptsPort& prompts);
