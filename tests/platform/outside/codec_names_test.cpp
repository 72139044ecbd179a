/*
 * Checks the tables that turn profile codec and container names into names the linked FFmpeg
 * knows. Each mapped video or audio name must find an encoder of the right media type through
 * avcodec_find_encoder_by_name, and each container name must find a muxer through av_guess_format.
 * AMR-NB is told apart by a flag rather than an encoder name. The MPEG program stream picks its
 * muxer from the video codec, and a file name's extension yields a container name.
 */
#include "platform/outside/codec_names.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using outside::ContainerFromFileName;
using outside::MapAudioCodecName;
using outside::MapContainerName;
using outside::MapVideoCodecName;

// One row of a table: the name given and the name expected back.
struct Mapping {
  const char* from;
  const char* to;
};

// Every codec name the profiles and argument builders produce must come out
// as an encoder that this FFmpeg really has.
TEST(CodecNamesTest, VideoNamesMapToEncodersThatExist) {
  // Case does not matter ("wmv3" and "WMV3" give the same result), "wmv3" is moved to the "wmv2"
  // encoder that exists, and "h264" becomes "libx264".
  for (const Mapping& m : {Mapping{"libx264", "libx264"}, Mapping{"h263", "h263"}, Mapping{"libxvid", "libxvid"},
                           Mapping{"flv", "flv"}, Mapping{"wmv2", "wmv2"}, Mapping{"wmv3", "wmv2"},
                           Mapping{"WMV3", "wmv2"}, Mapping{"mpeg2video", "mpeg2video"},
                           Mapping{"mpeg1video", "mpeg1video"}, Mapping{"h264", "libx264"}, Mapping{"rv20", "rv20"}}) {
    const std::string mapped = MapVideoCodecName(m.from);
    EXPECT_EQ(mapped, m.to) << m.from;
    const AVCodec* codec = avcodec_find_encoder_by_name(mapped.c_str());
    // ASSERT ends the test here, so a missing encoder is never dereferenced on the next line.
    ASSERT_NE(codec, nullptr) << mapped;
    EXPECT_EQ(codec->type, AVMEDIA_TYPE_VIDEO) << mapped;
  }
  // An empty name stays empty rather than taking a default.
  EXPECT_EQ(MapVideoCodecName(""), "");
}

TEST(CodecNamesTest, AudioNamesMapToEncodersThatExist) {
  // "libfaac" and "ogg" have no encoder under those names here and come out as "aac" and
  // "libvorbis".
  for (const Mapping& m : {Mapping{"libfaac", "aac"}, Mapping{"libmp3lame", "libmp3lame"}, Mapping{"ogg", "libvorbis"},
                           Mapping{"OGG", "libvorbis"}, Mapping{"wmav2", "wmav2"}, Mapping{"wmav3", "wmav2"},
                           Mapping{"mp2", "mp2"}, Mapping{"ac3", "ac3"}, Mapping{"pcm_s16le", "pcm_s16le"},
                           Mapping{"real_144", "real_144"}}) {
    const outside::AudioEncoderName mapped = MapAudioCodecName(m.from);
    EXPECT_FALSE(mapped.amrNb) << m.from;
    EXPECT_EQ(mapped.ffmpegName, m.to) << m.from;
    const AVCodec* codec = avcodec_find_encoder_by_name(mapped.ffmpegName.c_str());
    ASSERT_NE(codec, nullptr) << mapped.ffmpegName;
    EXPECT_EQ(codec->type, AVMEDIA_TYPE_AUDIO) << mapped.ffmpegName;
  }
  EXPECT_EQ(MapAudioCodecName("").ffmpegName, "");
  EXPECT_FALSE(MapAudioCodecName("").amrNb);
}

TEST(CodecNamesTest, AmrNbTakesItsOwnEncoder) {
  // Every spelling of AMR-NB, in any case, sets the flag and leaves ffmpegName empty, so a caller
  // must test amrNb before using the name.
  for (const char* name : {"libamr_nb", "LIBAMR_NB", "amr_nb", "libopencore_amrnb"}) {
    const outside::AudioEncoderName mapped = MapAudioCodecName(name);
    EXPECT_TRUE(mapped.amrNb) << name;
    EXPECT_EQ(mapped.ffmpegName, "") << name;
  }
}

TEST(CodecNamesTest, ContainersMapToMuxersThatExist) {
  // Several names share a muxer: "m4a" goes to "ipod", "wmv" and "wma" to "asf", "aac" to "adts"
  // and "mpg" to "mpeg".
  for (const Mapping& m :
       {Mapping{"mp4", "mp4"}, Mapping{"psp", "psp"}, Mapping{"PSP", "psp"}, Mapping{"ipod", "ipod"},
        Mapping{"m4a", "ipod"}, Mapping{"3gp", "3gp"}, Mapping{"3g2", "3g2"}, Mapping{"asf", "asf"},
        Mapping{"wmv", "asf"}, Mapping{"wma", "asf"}, Mapping{"avi", "avi"}, Mapping{"flv", "flv"},
        Mapping{"mpg", "mpeg"}, Mapping{"vob", "vob"}, Mapping{"mov", "mov"}, Mapping{"aac", "adts"},
        Mapping{"mp3", "mp3"}, Mapping{"wav", "wav"}, Mapping{"ac3", "ac3"}, Mapping{"amr", "amr"},
        Mapping{"ogg", "ogg"}, Mapping{"rm", "rm"}}) {
    const std::string muxer = MapContainerName(m.from);
    EXPECT_EQ(muxer, m.to) << m.from;
    EXPECT_NE(av_guess_format(muxer.c_str(), nullptr, nullptr), nullptr) << muxer;
  }
}

TEST(CodecNamesTest, MpegProgramStreamFollowsTheVideoCodec) {
  EXPECT_EQ(MapContainerName("mpg", "mpeg1video"), "mpeg");
  // Only mpeg2video moves "mpg" to the "vob" muxer; mpeg1video and an empty codec keep "mpeg".
  EXPECT_EQ(MapContainerName("mpg", "mpeg2video"), "vob");
  EXPECT_EQ(MapContainerName("mpg", ""), "mpeg");
  // A name the table does not know is left for libavformat to try.
  EXPECT_EQ(MapContainerName("Matroska"), "matroska");
}

TEST(CodecNamesTest, ExtensionsNameTheirContainers) {
  // The extension is taken from the last path part and lowered ("MP4" gives "mp4"). A dot only in
  // a folder name, a name that is all extension ("/v/.mp4") and an unknown extension all give "".
  // "m4a" comes back as is; MapContainerName later turns it into "ipod".
  for (const Mapping& m : {Mapping{"/v/clip.mp4", "mp4"}, Mapping{"/v/M4V00001.MP4", "mp4"},
                           Mapping{"song.WMA", "wma"}, Mapping{"/a.b/clip.mpg", "mpg"}, Mapping{"x.m4a", "m4a"},
                           Mapping{"/v/clip", ""}, Mapping{"/v.d/clip", ""}, Mapping{"/v/.mp4", ""},
                           Mapping{"clip.xyz", ""}}) {
    EXPECT_EQ(ContainerFromFileName(m.from), m.to) << m.from;
  }
}

}  // namespace
