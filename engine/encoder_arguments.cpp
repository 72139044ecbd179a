#include "engine/encoder_arguments.h"

#include <cctype>
#include <cstdint>

#include "engine/ascii_text.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "engine/product_values.h"

CParamContainer EncoderArguments;

namespace {

constexpr int kPortablePlayerCategory = 3;
constexpr int kMpegCategory = 13;

std::string LastThree(const std::string& text) { return text.size() < 3 ? text : text.substr(text.size() - 3); }

// The job's output file name in the output folder. Only the name of the
// job's output path is kept: a job run again keeps the full path of its
// first run, and its folder must not be joined in a second time.
std::string InOutputFolder(const std::string& outputPath) {
  std::string name = GetPathPart(kPathFileNameExtension, outputPath);
  std::string folder = SavePathInUse;
  if (folder.empty()) return name;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

// Splits an even amount evenly and an odd one as one less and one more.
void SplitAmount(int amount, int& first, int& second) {
  if (amount % 2 == 0) {
    first = second = amount;
  } else {
    first = amount - 1;
    second = amount + 1;
  }
}

int EvenUp(int64_t value) { return static_cast<int>(value % 2 != 0 ? value + 1 : value); }

std::string RefusalText(const CONVERT_PARAM& job, const std::string& reason) {
  return "The conversion of \"" + job.sourcePath + "\" cannot be prepared. " + reason;
}

bool BuildOutsideLibraryArguments(CONVERT_PARAM& job, const MEDIAFILEINFO& source, CMP4Encoder& inProcessEncoder,
                                  PromptsPort& prompts, std::string& error) {
  CParamContainer& list = EncoderArguments;
  list.Clear();
  job.audioOnly = 0;
  list.AddOption("-y", "");
  // The library takes the frames from us, not from a file: its own name
  // stands where an input file would.
  list.AddOption("-i", "sarvex");
  if (!job.videoCodec.empty()) list.AddOption("-vcodec", job.videoCodec);
  AddPadCropArguments(inProcessEncoder, source.width, source.height, job.outputWidth, job.outputHeight,
                      job.aspectMode, kPadCropToEncoderArguments);
  if (job.frameRate > 0) list.AddOption("-r", FormatArgument("%f", job.frameRate));
  if (job.videoBitRate > 0) list.AddOption("-b", FormatArgument("%dk", job.videoBitRate));
  if (job.videoCodec.empty() && job.container != "mpg") {
    job.audioOnly = 1;
    list.AddOption("-vn", "");
  }
  if (!job.audioCodec.empty() && !EqualsIgnoringCase(job.audioCodec, "ogg")) list.AddOption("-acodec", job.audioCodec);
  if (job.channels != 0) list.AddOption("-ac", FormatArgument("%d", job.channels));
  if (job.volume > 0) list.AddOption("-vol", FormatArgument("%d", job.volume));
  if (job.audioBitRate > 0) list.AddOption("-ab", FormatArgument("%fk", job.audioBitRate));
  if (job.sampleRate != 0) list.AddOption("-ar", FormatArgument("%d", job.sampleRate));

  std::string tail = LastThree(job.outputPath);
  if (!job.container.empty() && job.category != kMpegCategory && tail != "mpg" && tail != "m4a" && tail != "wma")
    list.AddOption("-f", job.container);

  if (!job.outputPath.empty()) {
    std::string path = InOutputFolder(job.outputPath);
    MakeUniqueOutputPath(path, job.container, job.outputBaseName);
    job.outputPath = path;
    list.AddOption("", path);
  }
  if (list.HasError()) {
    error = RefusalText(job, list.Error());
    return false;
  }
  prompts.ShowSystemMessageBox(GetArgumentText(), AppTitle);
  return true;
}

bool FillInProcessEncoder(CONVERT_PARAM& job, const MEDIAFILEINFO& source, CIpodEncoder& encoder,
                          std::string& error) {
  encoder.inputPath = job.sourcePath;
  encoder.startTime = job.trimStart;
  // No cut at the end when the range runs to the source's end: the range
  // holds whole seconds only, the source goes on to its last frame.
  encoder.endTime = job.RangeEndsAtSourceEnd() ? -1.0 : job.trimEnd;

  std::string path = InOutputFolder(job.outputPath);
  if (job.category == kPortablePlayerCategory && EqualsIgnoringCase(job.container, "psp")) {
    MakePortableOutputName(path, job.nameCounter, job.container, job.videoCodec);
  } else {
    MakeUniqueOutputPath(path, job.container, job.outputBaseName);
  }
  job.outputPath = path;
  encoder.outputPath = path;
  encoder.title = GetPathPart(kPathFileName, path);

  encoder.outputWidth = encoder.outputHeight = -1;
  encoder.padTop = encoder.padBottom = encoder.padLeft = encoder.padRight = -1;
  encoder.cropTop = encoder.cropBottom = encoder.cropLeft = encoder.cropRight = -1;
  AddPadCropArguments(encoder, source.width, source.height, job.outputWidth, job.outputHeight, job.aspectMode,
                      kPadCropToInProcessEncoder);

  encoder.videoCodec = job.videoCodec;
  encoder.videoBitRate = job.videoBitRate;
  encoder.frameRate = job.frameRate;
  encoder.audioBitRate = job.audioBitRate;
  encoder.channels = job.channels;
  encoder.volume = job.volume;
  encoder.sampleRate = job.sampleRate;
  encoder.audioCodec = job.audioCodec;
  encoder.container = job.container;

  // A text the encoder's list cannot hold is found now, while the job can
  // still be refused, rather than when the run begins.
  if (!encoder.BuildArguments()) {
    error = RefusalText(job, encoder.Arguments().Error());
    return false;
  }
  return true;
}

}  // namespace

std::string GetArgumentText() { return EncoderArguments.CommandText(); }

void AddPadCropArguments(CMP4Encoder& inProcessEncoder, int sourceWidth, int sourceHeight, int outputWidth,
                         int outputHeight, int aspectMode, int target) {
  if (sourceWidth == 0 || sourceHeight == 0 || outputWidth == 0 || outputHeight == 0) return;
  const bool toList = target == kPadCropToEncoderArguments;
  CParamContainer& list = EncoderArguments;
  CMP4Encoder& encoder = inProcessEncoder;
  // 64-bit products: a large picture times a large size overflows 32 bits.
  const int64_t sw = sourceWidth, sh = sourceHeight, ow = outputWidth, oh = outputHeight;
  const bool sourceIsWider =
      static_cast<double>(ow) / static_cast<double>(oh) < static_cast<double>(sw) / static_cast<double>(sh);
  int width = outputWidth;
  int height = outputHeight;

  if (aspectMode == 0) {
    int first = 0, second = 0;
    if (sourceIsWider) {
      height = EvenUp(sh * ow / sw);
      SplitAmount((outputHeight - height) / 2, first, second);
      if (toList) {
        list.AddOption("-padtop", FormatArgument("%d", first));
        list.AddOption("-padbottom", FormatArgument("%d", second));
      } else {
        encoder.padTop = first;
        encoder.padBottom = second;
      }
    } else {
      width = EvenUp(sw * oh / sh);
      SplitAmount((outputWidth - width) / 2, first, second);
      if (toList) {
        list.AddOption("-padleft", FormatArgument("%d", first));
        list.AddOption("-padright", FormatArgument("%d", second));
      } else {
        encoder.padLeft = first;
        encoder.padRight = second;
      }
    }
    if (toList) list.AddOption("-padcolor", "000000");
  } else if (aspectMode == 2) {
    // The amounts are in the output picture's scale, as the encoder takes them.
    int first = 0, second = 0;
    if (sourceIsWider) {
      SplitAmount((EvenUp(sw * oh / sh) - outputWidth) / 2, first, second);
      if (toList) {
        list.AddOption("-cropleft", FormatArgument("%d", first));
        list.AddOption("-cropright", FormatArgument("%d", second));
      } else {
        encoder.cropLeft = first;
        encoder.cropRight = second;
      }
    } else {
      SplitAmount((EvenUp(sh * ow / sw) - outputHeight) / 2, first, second);
      if (toList) {
        list.AddOption("-croptop", FormatArgument("%d", first));
        list.AddOption("-cropbottom", FormatArgument("%d", second));
      } else {
        encoder.cropTop = first;
        encoder.cropBottom = second;
      }
    }
  }

  if (toList) {
    list.AddOption("-s", FormatArgument("%dx%d", width, height));
  } else {
    encoder.outputWidth = width;
    encoder.outputHeight = height;
  }
}

bool BuildSarvexArguments(PromptsPort& prompts, CIpodEncoder& inProcessEncoder, std::string& error) {
  error.clear();
  if (JobList.IsEmpty()) return true;
  CONVERT_PARAM& job = GetJobAt(CurrentJobIndex);
  if (job.conversionMode == kConversionGraph) {
    return BuildOutsideLibraryArguments(job, SourceInfoList.At(CurrentJobIndex), inProcessEncoder, prompts, error);
  }
  if (job.conversionMode == kConversionInProcess) {
    return FillInProcessEncoder(job, SourceInfoList.At(CurrentJobIndex), inProcessEncoder, error);
  }
  return true;
}
