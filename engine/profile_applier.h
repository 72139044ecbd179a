#pragma once

#include "engine/convert_param.h"
#include "engine/device_profiles.h"

// Writes the selected value of option `code` (kOptionAll: every option, after
// resetting the job's encoder settings) into job and rebuilds its summary
// text. The category is CurrentCategory; the RealMedia category always gets
// its fixed settings and the size. Raises the invalid-argument error for a
// profile index outside ProfileFormatList and for an audio codec, audio bit
// rate, sample rate or volume selection outside its list; what was written
// before stays in the job. With no profile loaded it changes nothing.
void ApplyProfileOptions(CONVERT_PARAM& job, const ProfileOptionListsRecord& lists, int code);

// The reverse of applying one option: the index of the entry of option
// `code`'s list that gives job the value it holds (the list's selection when
// that one does, else the first that does), -1 when none does. Options a job
// does not store (maximum rate, buffer size, level, and what the category
// fixes: everything but the size for RealMedia, the video options for the
// audio-only category) answer the list's selection. Raises nothing; a code
// outside 1-13 answers -1.
int32_t ProfileOptionIndexOfJob(const CONVERT_PARAM& job, const ProfileOptionListsRecord& lists, int code);
