/*
 * The one program-wide copy of each reported source format, zero until filled.
 */
#include "engine/source_formats.h"

SOURCE_VIDEO_FORMAT SourceVideoFormat;
SOURCE_AUDIO_FORMAT SourceAudioFormat;
