#pragma once

#include "engine/convert_param.h"
#include "engine/media_file_info.h"
#include "engine/value_list.h"

// The converter's process-wide job lists: entry i of each belongs to row i of
// the job list window. They change only on the UI thread while no job runs.
extern ValueList<CONVERT_PARAM> JobList;
extern ValueList<MEDIAFILEINFO> SourceInfoList;

// Index of the job being converted or last made current; -1 for none.
extern int CurrentJobIndex;
// Working copy of the current job.
extern CONVERT_PARAM CurrentJob;

// The job at index, by reference; a bad index raises the invalid-argument error.
CONVERT_PARAM& GetJobAt(int index);
// Stores the record at CurrentJobIndex.
void SetJobAt(const CONVERT_PARAM& job);
// Clears the run fields (status, size, position, remaining) of jobs first..last.
void ResetJobRunStatus(int first, int last);
