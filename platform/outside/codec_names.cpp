#include "platform/outside/codec_names.h"

#include <algorithm>
#include <cctype>

namespace outside {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower;
}

struct NamePair {
  std::string_view from;
  std::string_view to;
};

// Names the profiles or older FFmpeg releases use for encoders this FFmpeg
// has under another name, or has no encoder for at all (WMV9 and WMA9 fall
// back to their predecessors, which every ASF player decodes too).
constexpr NamePair kVideoCodecs[] = {
    {"wmv3", "wmv2"},      {"wmv9", "wmv2"},   {"h264", "libx264"},  {"x264", "libx264"},
    {"xvid", "libxvid"},   {"flv1", "flv"},    {"mpeg2", "mpeg2video"}, {"mpeg1", "mpeg1video"},
};

constexpr NamePair kAudioCodecs[] = {
    {"libfaac", "aac"},   {"faac", "aac"},        {"ogg", "libvorbis"}, {"vorbis", "libvorbis"},
    {"wmav3", "wmav2"},   {"mp3", "libmp3lame"},  {"wav", "pcm_s16le"},
};

constexpr std::string_view kAmrNbNames[] = {"libamr_nb", "amr_nb", "amrnb", "libopencore_amrnb"};

// Container names as the profiles write them -> the muxer that writes them.
constexpr NamePair kContainers[] = {
    {"mp4", "mp4"},   {"m4v", "mp4"},   {"psp", "psp"},  {"ipod", "ipod"}, {"m4a", "ipod"}, {"3gp", "3gp"},
    {"3g2", "3g2"},   {"asf", "asf"},   {"wmv", "asf"},  {"wma", "asf"},   {"avi", "avi"},  {"flv", "flv"},
    {"mpg", "mpeg"},  {"mpeg", "mpeg"}, {"vob", "vob"},  {"dvd", "dvd"},   {"mov", "mov"},  {"aac", "adts"},
    {"mp3", "mp3"},   {"mp2", "mp2"},   {"wav", "wav"},  {"ac3", "ac3"},   {"amr", "amr"},  {"ogg", "ogg"},
    {"rm", "rm"},     {"rmvb", "rm"},   {"mkv", "matroska"},
};

constexpr std::string_view kSoundContainers[] = {"mp3", "mp2", "m4a", "wma", "wav", "ac3", "amr", "ogg", "oga",
                                                 "aac", "flac"};

std::string Lookup(const NamePair* begin, const NamePair* end, const std::string& name) {
  for (const NamePair* pair = begin; pair != end; ++pair) {
    if (pair->from == name) return std::string(pair->to);
  }
  return name;
}

}  // namespace

std::string MapVideoCodecName(std::string_view name) {
  return Lookup(std::begin(kVideoCodecs), std::end(kVideoCodecs), Lower(name));
}

AudioEncoderName MapAudioCodecName(std::string_view name) {
  const std::string lower = Lower(name);
  for (std::string_view amr : kAmrNbNames) {
    if (lower == amr) return {"", true};
  }
  return {Lookup(std::begin(kAudioCodecs), std::end(kAudioCodecs), lower), false};
}

std::string MapContainerName(std::string_view container, std::string_view videoEncoder) {
  const std::string muxer = Lookup(std::begin(kContainers), std::end(kContainers), Lower(container));
  // The MPEG-1 systems muxer writes MPEG-2 video into a stream that DVD
  // players and most decoders reject; the VOB flavour is the right one.
  if (muxer == "mpeg" && Lower(videoEncoder) == "mpeg2video") return "vob";
  return muxer;
}

bool IsSoundContainer(std::string_view container) {
  const std::string lower = Lower(container);
  return std::find(std::begin(kSoundContainers), std::end(kSoundContainers), lower) != std::end(kSoundContainers);
}

std::string ContainerFromFileName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  const std::string extension = Lower(name.substr(dot + 1));
  for (const NamePair& pair : kContainers) {
    if (pair.from == extension) return extension;
  }
  return "";
}

}  // namespace outside
