/*
 * Turns a title's output settings into sarvex's argument vector. BuildEncoderArgs clears the
 * container and adds the options in a fixed order: input, video, picture size, audio, container,
 * and the output path last. It reports a storage error once, after everything is added.
 * AddAspectArgs fits the disc's display aspect into the requested frame by padding or cropping,
 * and splits an odd margin unevenly between the two sides.
 */
#include "ripper/rip_encoder_args.h"

#include <cstdint>

#include "ripper/rip_formats.h"

namespace {

// An odd quotient is raised by one: encoders want even picture sides.
int Even(std::int64_t value) { return static_cast<int>(value % 2 != 0 ? value + 1 : value); }

// Splits `amount` over two sides: an odd amount gives the first side one
// less and the second one more, as the picture is placed.
void AddSides(CParamContainer& args, const char* first, const char* second, int amount) {
  const bool odd = amount % 2 != 0;
  args.AddOption(first, FormatArgument("%d", odd ? amount - 1 : amount));
  args.AddOption(second, FormatArgument("%d", odd ? amount + 1 : amount));
}

}  // namespace

void AddAspectArgs(CParamContainer& args, int a, int b, int c, int d, int aspectMode) {
  if (a <= 0 || b <= 0 || c <= 0 || d <= 0) return;
  // Widened to 64 bits so the cross products and scaled sides cannot overflow int.
  const std::int64_t A = a, B = b, C = c, D = d;
  // c/d >= a/b, compared without rounding.
  const bool wide = C * B >= A * D;
  int width = c;
  int height = d;
  if (aspectMode == kAspectPad) {
    if (wide) {
      // The picture keeps the full height and is narrowed. Example: 4:3 into 720x480 is wide (2160
      // >= 1920), so width 4*480/3 = 640 and 40 columns are padded on each side.
      width = Even(A * D / B);
      AddSides(args, "-padleft", "-padright", (c - width) / 2);
    } else {
      height = Even(B * C / A);
      AddSides(args, "-padtop", "-padbottom", (d - height) / 2);
    }
    args.AddOption("-padcolor", "000000");
  } else if (aspectMode == kAspectCrop) {
    if (wide) {
      // Cropping keeps the full frame size: the picture is scaled to fill it and the excess is cut
      // off.
      AddSides(args, "-croptop", "-cropbottom", (Even(B * C / A) - d) / 2);
    } else {
      // Example: 16:9 into 720x576 is not wide (6480 < 9216), so Even(16*576/9) = 1024 and
      // (1024-720)/2 = 152 columns are cropped on each side.
      AddSides(args, "-cropleft", "-cropright", (Even(A * D / B) - c) / 2);
    }
  }
  // Added in every mode; outside pad it is the requested c x d.
  args.AddOption("-s", FormatArgument("%dx%d", width, height));
}

bool BuildEncoderArgs(CParamContainer& args, const RipEncoderInput& input, std::string& error) {
  const OUTPUT_SETTINGS& s = input.settings;
  args.Clear();
  args.AddOption("-i", "sarvex");
  if (!s.videoCodec.empty()) {
    args.AddOption("-vcodec", s.videoCodec);
  } else if (input.format != kRipFormatMpeg) {
    args.AddOption("-vn", "");
  }
  if (s.width > 0 && s.height > 0) AddAspectArgs(args, input.aspectX, input.aspectY, s.width, s.height, input.aspectMode);
  if (s.frameRate > 0) args.AddOption("-r", FormatArgument("%f", s.frameRate));
  if (s.videoBitRate > 0) args.AddOption("-b", FormatArgument("%dk", s.videoBitRate));
  if (!s.audioCodec.empty()) args.AddOption("-acodec", s.audioCodec);
  if (s.channels > 0) args.AddOption("-ac", FormatArgument("%d", s.channels));
  if (s.volume > 0) args.AddOption("-vol", FormatArgument("%d", s.volume));
  if (s.audioBitRate > 0) args.AddOption("-ab", FormatArgument("%fk", s.audioBitRate));
  if (s.sampleRate > 0) args.AddOption("-ar", FormatArgument("%d", s.sampleRate));
  if (!s.container.empty() && s.container != "wma" && s.container != "m4a" && s.container != "mpg")
    args.AddOption("-f", s.container);
  // Stored as an option with an empty value so the path is the final argument.
  args.AddOption(s.outputPath, "");
  // Checked once, after every option was added.
  if (args.HasError()) {
    error = args.Error();
    return false;
  }
  return true;
}
