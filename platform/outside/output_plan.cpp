/*
 * Resolves an output's muxer and its two encoders before any file is made. PlanOutput clears the
 * plan and finds the muxer from the container name, or else from the output path. PlanVideo and
 * PlanAudio then each fill their part of the shared OutputPlan, falling back to the muxer's
 * default codec when no encoder name is mapped. Both ask CanHold whether the muxer takes the
 * chosen codec. A failure at any step returns false with a message naming the format or codec.
 */
#include "platform/outside/output_plan.h"

#include "platform/outside/codec_names.h"

namespace outside {
namespace {

bool CanHold(const AVOutputFormat& format, AVCodecID codec) {
  // 0 is a firm no; a muxer without a codec list answers < 0 and may take it.
  return avformat_query_codec(&format, codec, FF_COMPLIANCE_NORMAL) != 0;
}

// Returns true with videoCodec left null, meaning no video stream, when video is off or absent, or
// when no name is mapped and the muxer's default is none, a still-picture codec, or the container
// is a sound one.
bool PlanVideo(const EncodeOptions& options, const SourceFormat& source, OutputPlan& plan, std::string& error) {
  if (options.noVideo || !source.hasVideo) return true;
  const std::string name = MapVideoCodecName(options.videoCodec);
  if (name.empty()) {
    // A muxer's default picture codec in a sound format is for cover art,
    // not for the source's pictures.
    const AVCodecID id = plan.format->video_codec;
    const bool stillPicture = id == AV_CODEC_ID_PNG || id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_BMP;
    if (id == AV_CODEC_ID_NONE || stillPicture || IsSoundContainer(plan.container)) return true;
    // RealMedia pictures are RealVideo 2.0, as the RealMedia writer makes
    // them; the muxer's own default is the older 1.0.
    plan.videoCodec = plan.muxer == "rm" ? avcodec_find_encoder_by_name("rv20")
                                         : avcodec_find_encoder(plan.format->video_codec);
    if (!plan.videoCodec) {
      error = "no encoder for the default video codec of the '" + plan.muxer + "' format";
      return false;
    }
  } else {
    plan.videoCodec = avcodec_find_encoder_by_name(name.c_str());
    // A name that finds a non-video encoder is rejected and the pointer is cleared, so the plan
    // never holds it.
    if (!plan.videoCodec || plan.videoCodec->type != AVMEDIA_TYPE_VIDEO) {
      error = "no video encoder '" + name + "'";
      plan.videoCodec = nullptr;
      return false;
    }
  }
  if (!CanHold(*plan.format, plan.videoCodec->id)) {
    error = "the '" + plan.muxer + "' format cannot hold " + plan.videoCodec->name + " video";
    return false;
  }
  return true;
}

bool PlanAudio(const EncodeOptions& options, const SourceFormat& source, OutputPlan& plan, std::string& error) {
  if (!source.hasAudio) return true;
  const AudioEncoderName name = MapAudioCodecName(options.audioCodec);
  AVCodecID id = AV_CODEC_ID_NONE;
  // AMR-NB is planned by id alone and audioCodec stays null; OutputPlan reads that null beside
  // hasAudio as AMR-NB.
  if (name.amrNb) {
    id = AV_CODEC_ID_AMR_NB;
  } else if (name.ffmpegName.empty()) {
    id = plan.format->audio_codec;
    // A muxer without a default audio codec simply gets no sound stream, and that is not an error.
    if (id == AV_CODEC_ID_NONE) return true;
    // This FFmpeg has no AMR encoder of its own (3GP and AMR files default to it).
    if (id != AV_CODEC_ID_AMR_NB) {
      plan.audioCodec = avcodec_find_encoder(id);
      if (!plan.audioCodec) {
        error = "no encoder for the default audio codec of the '" + plan.muxer + "' format";
        return false;
      }
    }
  } else {
    plan.audioCodec = avcodec_find_encoder_by_name(name.ffmpegName.c_str());
    if (!plan.audioCodec || plan.audioCodec->type != AVMEDIA_TYPE_AUDIO) {
      error = "no audio encoder '" + name.ffmpegName + "'";
      plan.audioCodec = nullptr;
      return false;
    }
    id = plan.audioCodec->id;
  }
  // The check goes by id, so AMR-NB, which has no encoder pointer, is checked as well.
  if (!CanHold(*plan.format, id)) {
    error = "the '" + plan.muxer + "' format cannot hold " +
            (plan.audioCodec ? std::string(plan.audioCodec->name) : std::string("AMR-NB")) + " sound";
    return false;
  }
  plan.hasAudio = true;
  return true;
}

}  // namespace

bool PlanOutput(const EncodeOptions& options, const SourceFormat& source, OutputPlan& plan, std::string& error) {
  plan = OutputPlan{};
  const std::string container =
      options.container.empty() ? ContainerFromFileName(options.outputPath) : options.container;
  plan.container = container;
  if (!container.empty()) {
    // The mapped video codec name goes into the muxer choice along with the container.
    plan.muxer = MapContainerName(container, MapVideoCodecName(options.videoCodec));
    plan.format = av_guess_format(plan.muxer.c_str(), nullptr, nullptr);
    if (!plan.format) {
      error = "unknown output format '" + container + "'";
      return false;
    }
  } else {
    plan.format = av_guess_format(nullptr, options.outputPath.c_str(), nullptr);
    if (!plan.format) {
      error = "no output format given and none known for the name '" + options.outputPath + "'";
      return false;
    }
    plan.muxer = plan.format->name;
  }
  if (!PlanVideo(options, source, plan, error) || !PlanAudio(options, source, plan, error)) return false;
  // Both steps can succeed and still plan nothing, e.g. a video-only source in a sound container
  // with no video codec named.
  if (!plan.videoCodec && !plan.hasAudio) {
    error = "nothing to encode: the '" + plan.muxer + "' format gets neither pictures nor sound";
    return false;
  }
  return true;
}

}  // namespace outside
