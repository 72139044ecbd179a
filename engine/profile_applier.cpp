/*
 * Turns the entries chosen in a profile's option lists into a conversion job's settings, and works
 * the other way too. ApplyProfileOptions applies every option (kOptionAll) or only the one named
 * by code. Small appliers look up display names in the two codec tables, split size texts and turn
 * a percent into a volume, and the job's summary line is rebuilt at the end.
 * ProfileOptionIndexOfJob finds the list entry whose applying would write the value the job holds
 * now, through EntryGivesJobsValue, which mirrors those appliers. Both read the process-wide
 * category, and the apply step also reads the profile list and profile index.
 */
#include "engine/profile_applier.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/win/messages/invalid_argument_error.h"

namespace {

struct VideoCodecName {
  const char* display;
  const char* codec;
};

// Display name to encoder name. Several names share one encoder ("MPEG-4", "XviD", "3GP" and "3G2"
// all give libxvid), so the reverse lookup cannot tell them apart by the job alone.
constexpr VideoCodecName kVideoCodecs[] = {
    {"H.264", "libx264"}, {"H.264(AVC)", "libx264"}, {"H.263", "h263"},          {"MPEG-4", "libxvid"},
    {"XviD", "libxvid"},  {"FLV", "flv"},            {"WMV", "wmv2"},            {"WMV8", "wmv2"},
    {"WMV9", "wmv3"},     {"MPEG-2", "mpeg2video"},  {"MPEG-1", "mpeg1video"},   {"3GP", "libxvid"},
    {"3G2", "libxvid"},
};

// container nullptr: the container stays as it is even for audio-only jobs.
struct AudioCodecName {
  const char* display;
  const char* codec;
  const char* container;
};

// An empty codec name is stored as it is for "WAV" and "AC3". The container is used only when the
// job has no video codec.
constexpr AudioCodecName kAudioCodecs[] = {
    {"AAC-LC", "libfaac", "aac"},   {"AAC", "libfaac", "aac"},     {"MP3", "libmp3lame", "mp3"},
    {"M4A", "libfaac", "m4a"},      {"WAV", "", "wav"},            {"AC3", "", "ac3"},
    {"WMA", "wmav2", "wma"},        {"WMA8", "wmav2", "wma"},      {"WMA9", "wmav3", nullptr},
    {"AMR", "libamr_nb", "amr"},    {"AMR-NB", "libamr_nb", "amr"}, {"MP2", "mp2", nullptr},
    {"OGG", "ogg", "ogg"},
};

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only ASCII blank, tab, CR and LF are stripped, and an all-blank text gives an empty one. Only
// video codec names are trimmed; audio names are compared exactly.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsWhitespace(text[first])) ++first;
  while (last > first && IsWhitespace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Options whose index lies outside the list are skipped.
const std::string* Optional(const ProfileOptionListsRecord& lists, int code) { return lists.SelectedValue(code); }

// The audio options cannot be skipped: an index outside the list is the
// framework's bounds error.
const std::string& Required(const ProfileOptionListsRecord& lists, int code) {
  const std::string* value = lists.SelectedValue(code);
  if (value == nullptr) throw win::InvalidArgumentError();
  return *value;
}

// The first entry with an equal display name wins; no match gives null, and ApplyVideoCodec then
// leaves the job's codec as it is.
const VideoCodecName* VideoCodecOf(const std::string& value) {
  const std::string name = Trimmed(value);
  for (const VideoCodecName& entry : kVideoCodecs) {
    if (name == entry.display) return &entry;
  }
  return nullptr;
}

void ApplyVideoCodec(CONVERT_PARAM& job, const std::string& value) {
  if (const VideoCodecName* entry = VideoCodecOf(value)) job.videoCodec = entry->codec;
}

// "640x480" or "640x480 (4:3)": the width before the first 'x', the height
// after it up to a '('.
struct SizeTexts {
  std::string width;
  std::string height;
};

// For "640x480 (4:3)" the 'x' is at 3, so width is "640", and the height runs from 4 up to the '('
// at 8, which gives "480" with its trailing blank. Without an 'x' the width is empty and the
// height is the text up to a '(' found after its first character.
SizeTexts SplitVideoSize(const std::string& value) {
  const std::size_t x = value.find('x');
  const std::string widthText = x == std::string::npos ? std::string() : value.substr(0, x);
  const std::size_t heightStart = x == std::string::npos ? 0 : x + 1;
  const std::size_t bracket = value.find('(', std::max<std::size_t>(heightStart, 1));
  const std::size_t heightEnd = bracket == std::string::npos ? value.size() : bracket;
  return {widthText, value.substr(heightStart, heightEnd - heightStart)};
}

// Width and height are written independently; the "640X480" text, with a capital X, is written
// only when both were found.
void ApplyVideoSize(CONVERT_PARAM& job, const std::string& value) {
  const SizeTexts size = SplitVideoSize(value);
  if (!size.width.empty()) job.outputWidth = ProfileTextToInt(size.width);
  if (!size.height.empty()) job.outputHeight = ProfileTextToInt(size.height);
  if (!size.width.empty() && !size.height.empty()) job.outputSizeText = size.width + "X" + size.height;
}

// -1 for a value of another name.
int32_t AspectModeOf(const std::string& value) {
  if (value == "Stretch") return 1;
  if (value == "Pad") return 0;
  if (value == "Crop") return 2;
  return -1;
}

void ApplyAspect(CONVERT_PARAM& job, const std::string& value) {
  const int32_t mode = AspectModeOf(value);
  if (mode >= 0) job.aspectMode = mode;
}

const AudioCodecName* AudioCodecOf(const std::string& value) {
  for (const AudioCodecName& entry : kAudioCodecs) {
    if (value == entry.display) return &entry;
  }
  return nullptr;
}

// The container changes only when the job has no video codec. This is why ApplyProfileOptions
// applies the video codec before the audio codec.
void ApplyAudioCodec(CONVERT_PARAM& job, const std::string& value) {
  const AudioCodecName* entry = AudioCodecOf(value);
  if (entry == nullptr) return;
  job.audioCodec = entry->codec;
  if (job.videoCodec.empty() && entry->container != nullptr) job.container = entry->container;
}

int32_t VolumeFromPercent(const std::string& value) {
  // The 64-bit product cannot overflow before the clamp. For example, "50" gives 50*256/100 = 128,
  // "100" gives 256, and "33" gives 84 because the division truncates.
  const int64_t volume = int64_t{ProfileTextToInt(value)} * 256 / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(volume, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Whether applying entry `index` (text `value`) of option `code` writes the
// value the job holds: the reverse of the steps below, value by value.
bool EntryGivesJobsValue(const CONVERT_PARAM& job, int code, const std::string& value, int index) {
  switch (code) {
    case kOptionVideoCodec: {
      const VideoCodecName* entry = VideoCodecOf(value);
      return entry != nullptr && job.videoCodec == entry->codec;
    }
    case kOptionVideoSize: {
      const SizeTexts size = SplitVideoSize(value);
      return !size.width.empty() && !size.height.empty() && ProfileTextToInt(size.width) == job.outputWidth &&
             ProfileTextToInt(size.height) == job.outputHeight;
    }
    case kOptionFrameRate:
      // "Original" writes nothing, so it stands for the rate a whole profile leaves: none.
      if (value == "Original") return job.frameRate == 0;
      // Exact comparison works because the value goes through the same ProfileTextToReal
      // conversion that applying it used.
      return !value.empty() && ProfileTextToReal(value) == job.frameRate;
    case kOptionVideoBitRate:
      return !value.empty() && ProfileTextToInt(value) == job.videoBitRate;
    case kOptionAspect: {
      const int32_t mode = AspectModeOf(value);
      return mode >= 0 && mode == job.aspectMode;
    }
    case kOptionAudioCodec: {
      // "WAV" and "AC3" share the empty codec name; an audio-only job tells them by its container.
      const AudioCodecName* entry = AudioCodecOf(value);
      if (entry == nullptr || job.audioCodec != entry->codec) return false;
      // With a video codec the container was never changed by the audio entry, so only the codec
      // name has to agree.
      return !job.videoCodec.empty() || entry->container == nullptr || job.container == entry->container;
    }
    case kOptionAudioBitRate:
      return !value.empty() && ProfileTextToReal(value) == job.audioBitRate;
    case kOptionSampleRate:
      return !value.empty() && ProfileTextToInt(value) == job.sampleRate;
    case kOptionAudioChannels:
      // Index 1 stands for 2 channels, the same rule the apply step uses.
      return index + 1 == job.channels;
    case kOptionVolume:
      return !value.empty() && VolumeFromPercent(value) == job.volume;
    default:
      return false;
  }
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Two passes: measure, then write into a buffer one byte longer for the terminator; an empty
  // result or a format error gives an empty string.
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, args...);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The video form, for example "Output Video: H.264 640x480, 1200kbps ; Audio: AAC 128.0kbps 2
// channels", is used only when the job has a video codec outside the audio-only category. The
// audio codec entry is required, so an out-of-range selection throws even when another option was
// applied.
void RebuildSummary(CONVERT_PARAM& job, const ProfileOptionListsRecord& lists, bool audioOnlyCategory) {
  std::string videoText;
  if (!audioOnlyCategory) {
    if (const std::string* value = Optional(lists, kOptionVideoCodec)) videoText = *value;
  }
  const std::string& audioText = Required(lists, kOptionAudioCodec);
  if (!job.videoCodec.empty() && !audioOnlyCategory) {
    job.summaryText = Format("Output Video: %s %dx%d, %dkbps ; Audio: %s %.1fkbps %d channels", videoText.c_str(),
                             job.outputWidth, job.outputHeight, job.videoBitRate, audioText.c_str(),
                             job.audioBitRate, job.channels);
  } else {
    job.summaryText =
        Format("Output Audio: %s %.1fkbps %d channels", audioText.c_str(), job.audioBitRate, job.channels);
  }
}

// RealMedia jobs go to the RealMedia writer, whose profile number fixes
// everything but the picture size.
void ApplyRealMedia(CONVERT_PARAM& job, const ProfileOptionListsRecord& lists) {
  // The code argument plays no part here: every call sets the fixed rate, channels and sampling
  // rate and applies the size. A profile index outside the code table leaves realMediaProfileCode
  // as it was, and the summary is not rebuilt.
  job.container = "rm";
  job.frameRate = 25.0;
  job.channels = 2;
  job.sampleRate = 44100;
  if (CurrentProfileIndex >= 0 && CurrentProfileIndex < kRealMediaProfileCount) {
    job.realMediaProfileCode = RealMediaProfileCodes[static_cast<std::size_t>(CurrentProfileIndex)];
  }
  if (const std::string* size = Optional(lists, kOptionVideoSize)) ApplyVideoSize(job, *size);
}

}  // namespace

void ApplyProfileOptions(CONVERT_PARAM& job, const ProfileOptionListsRecord& lists, int code) {
  // A category without profiles leaves an empty profile set that applies nothing.
  if (ProfileFormatList.empty()) return;
  if (CurrentCategory == kRealMediaCategory) {
    ApplyRealMedia(job, lists);
    return;
  }

  const bool all = code == kOptionAll;
  const bool audioOnlyCategory = CurrentCategory == kAudioOnlyCategory;
  if (all) {
    // The reset comes before the range check, so a throw for a bad profileIndex leaves the job
    // already reset.
    job.ResetCodecSettings();
    if (lists.profileIndex < 0 || static_cast<std::size_t>(lists.profileIndex) >= ProfileFormatList.size()) {
      throw win::InvalidArgumentError();
    }
    job.container = ProfileFormatList[static_cast<std::size_t>(lists.profileIndex)];
  }

  // In the audio-only category the video options are skipped, and the job keeps whatever video
  // values it holds.
  if (!audioOnlyCategory) {
    if (all || code == kOptionVideoCodec) {
      if (const std::string* value = Optional(lists, kOptionVideoCodec)) ApplyVideoCodec(job, *value);
    }
    if (all || code == kOptionVideoSize) {
      if (const std::string* value = Optional(lists, kOptionVideoSize)) ApplyVideoSize(job, *value);
    }
    if (all || code == kOptionFrameRate) {
      const std::string* value = Optional(lists, kOptionFrameRate);
      // An empty entry or "Original" keeps the job's frame rate.
      if (value != nullptr && !value->empty() && *value != "Original") job.frameRate = ProfileTextToReal(*value);
    }
    if (all || code == kOptionVideoBitRate) {
      const std::string* value = Optional(lists, kOptionVideoBitRate);
      if (value != nullptr && !value->empty()) job.videoBitRate = ProfileTextToInt(*value);
    }
    if (all || code == kOptionAspect) {
      if (const std::string* value = Optional(lists, kOptionAspect)) ApplyAspect(job, *value);
    }
  }

  // This runs after the video codec step, which decides whether the audio entry may set the
  // container.
  if (all || code == kOptionAudioCodec) ApplyAudioCodec(job, Required(lists, kOptionAudioCodec));
  // The channel count follows the position in the list, not the value text.
  if (all || code == kOptionAudioChannels) job.channels = lists.SelectionOf(kOptionAudioChannels) + 1;
  if (all || code == kOptionAudioBitRate) {
    // An out-of-range selection throws; an empty entry keeps the job's value.
    const std::string& value = Required(lists, kOptionAudioBitRate);
    if (!value.empty()) job.audioBitRate = ProfileTextToReal(value);
  }
  if (all || code == kOptionSampleRate) {
    const std::string& value = Required(lists, kOptionSampleRate);
    if (!value.empty()) job.sampleRate = ProfileTextToInt(value);
  }
  if (all || code == kOptionVolume) {
    const std::string& value = Required(lists, kOptionVolume);
    if (!value.empty()) job.volume = VolumeFromPercent(value);
  }

  // The summary is rebuilt after every call, including single-option ones, so it always matches
  // the job's current values.
  RebuildSummary(job, lists, audioOnlyCategory);
}

int32_t ProfileOptionIndexOfJob(const CONVERT_PARAM& job, const ProfileOptionListsRecord& lists, int code) {
  // Codes outside 1 through kOptionCount give -1 without reading the lists.
  if (code < 1 || code > kOptionCount) return -1;
  const int32_t selection = lists.SelectionOf(code);
  const bool videoOption = code >= kOptionVideoCodec && code <= kOptionAspect;
  // Max rate, buffer size and level are never written into the job here. The same holds for the
  // video options in the audio-only category and for everything but the size in RealMedia. For all
  // of these the list's own selection is returned unchanged.
  const bool stored = CurrentCategory == kRealMediaCategory
                          ? code == kOptionVideoSize
                          : code != kOptionMaxRate && code != kOptionBufferSize && code != kOptionLevel &&
                                !(videoOption && CurrentCategory == kAudioOnlyCategory);
  if (!stored) return selection;
  const std::vector<std::string>& values = lists.ValuesOf(code);
  // Several entries may give the same value ("MPEG-4" and "XviD"): the one in use wins.
  if (selection >= 0 && static_cast<std::size_t>(selection) < values.size() &&
      EntryGivesJobsValue(job, code, values[static_cast<std::size_t>(selection)], selection)) {
    return selection;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (EntryGivesJobsValue(job, code, values[i], static_cast<int>(i))) return static_cast<int32_t>(i);
  }
  // No entry writes the job's value, for example a value set by some other means than these lists.
  return -1;
}
