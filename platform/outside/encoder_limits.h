#pragma once

#include <cstdint>
#include <string>

#include "platform/av/av_handles.h"

namespace outside {

// The values an encoder (and the muxer it writes into) accepts, nearest to
// what a profile asks for. Profiles name sizes, rates and bit rates that
// some encoders refuse outright; a device file with a near value beats none.

// A frame size the encoder takes: H.263 knows only its five picture sizes
// (the nearest is taken, the picture is scaled to it), RealVideo 1 wants
// multiples of 16 and RealVideo 2 of 4, the 4:2:0 encoders even sizes.
void ConstrainFrameSize(const AVCodec& codec, int& width, int& height);

// The frame rate as a rational: NTSC-style rates exactly (29.97 ->
// 30000/1001), the nearest of the encoder's rates when it has a list (MPEG-1
// and MPEG-2 video: the nearest of their eight standard rates), denominators
// within MPEG-4's 16 bits.
AVRational ChooseFrameRate(const AVCodec& codec, double rate);

// 4:2:0 when the encoder takes it, else its first format.
AVPixelFormat ChoosePixelFormat(const AVCodec& codec);

// The supported rate nearest to wanted; muxer is the output's muxer name
// (FLV stores MP3 and PCM only at 44100, 22050 and 11025 Hz).
int ChooseSampleRate(const AVCodec& codec, int wanted, const std::string& muxer);

// The layout with the wanted channel count, else the supported one with the
// nearest count (fewer preferred).
void ChooseChannelLayout(const AVCodec& codec, int channels, AVChannelLayout& layout);

AVSampleFormat ChooseSampleFormat(const AVCodec& codec);

// An audio bit rate the encoder opens with: MP2's table rates, WMA's lower
// limit. 0 stays 0 (the encoder's default).
int64_t ChooseAudioBitRate(const AVCodec& codec, int64_t wanted, int sampleRate);

}  // namespace outside
