#pragma once

#include <string>
#include <string_view>

namespace outside {

// The codec and container names the profiles and argument vectors use,
// mapped to what Debian's FFmpeg offers. Names are compared without regard
// to letter case; a name the table does not know passes through unchanged,
// so any encoder or muxer FFmpeg has can still be named directly.

// An audio encoder choice. AMR-NB has no encoder inside FFmpeg here: it is
// encoded with libopencore-amrnb directly and only muxed by libavformat.
struct AudioEncoderName {
  std::string ffmpegName;  // empty for AMR-NB
  bool amrNb = false;
};

// "wmv3" -> "wmv2", "h264" -> "libx264", "xvid" -> "libxvid", ...;
// "" stays "" (not given).
std::string MapVideoCodecName(std::string_view name);

// "libfaac" -> "aac", "ogg" -> "libvorbis", "wmav3" -> "wmav2",
// "libamr_nb" -> AMR-NB, ...; "" stays "" (not given).
AudioEncoderName MapAudioCodecName(std::string_view name);

// The muxer that writes a container as the profiles name it ("psp", "m4a",
// "wma", "mpg", ...). "mpg" holding MPEG-2 video (videoEncoder "mpeg2video")
// is written as a DVD-style program stream. Unknown names come back
// lower-cased for the caller to try as a muxer name.
std::string MapContainerName(std::string_view container, std::string_view videoEncoder = {});

// Whether a container, as the profiles name it, is a sound format ("mp3",
// "m4a", "wma", "wav", ...). Their muxers may still name a default video
// codec (cover pictures, or H.264 for m4a's muxer); a sound profile gets no
// picture stream unless a video codec is asked for.
bool IsSoundContainer(std::string_view container);

// The container name that a file name's extension stands for ("clip.MP4" ->
// "mp4", "song.wma" -> "wma"); "" when the extension is not one the table
// knows.
std::string ContainerFromFileName(std::string_view path);

}  // namespace outside
