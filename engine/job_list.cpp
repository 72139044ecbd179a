/*
 * Defines the job lists and the current-job state; every access goes through JobList.At, including
 * the inclusive first..last reset.
 */
#include "engine/job_list.h"

CONVERT_PARAM CurrentJob;
ValueList<CONVERT_PARAM> JobList;
ValueList<MEDIAFILEINFO> SourceInfoList;
int CurrentJobIndex = -1;

CONVERT_PARAM& GetJobAt(int index) { return JobList.At(index); }

void SetJobAt(const CONVERT_PARAM& job) { JobList.At(CurrentJobIndex) = job; }

void ResetJobRunStatus(int first, int last) {
  for (int i = first; i <= last; ++i) JobList.At(i).ResetRunStatus();
}
