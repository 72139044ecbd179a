/*
 * Prepares the open records of the two outside writers from a graph-mode job and the facts read
 * from the source's first samples, and picks which writer serves a job. Each Fill function zeroes
 * its record and checks the texts the writer will read. It then copies them into the caller's
 * WriterRecordTexts and points the record's text fields at those copies, so the texts object must
 * outlive the writer's use of the record. Job values left at zero fall back to fixed defaults.
 */
#include "engine/writer_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/ascii_text.h"
#include "engine/path_utils.h"

namespace {

constexpr int kRealMediaCategory = 11;
constexpr const char* kMakerName = "velk";

// kbit/s to the writers' bit/s; a rate beyond their 32-bit field is held at
// its largest value instead of wrapping round.
int32_t BitsPerSecond(double kilobits) {
  // Example: 128 kbit/s gives 131072 bit/s; 3000000 kbit/s exceeds the 32-bit range and becomes
  // 2147483647.
  double bits = std::trunc(kilobits * 1024.0);
  // NaN is tested before the clamp because converting it to an integer is undefined; it gives 0.
  if (std::isnan(bits)) return 0;
  return static_cast<int32_t>(std::clamp(bits, double{std::numeric_limits<int32_t>::min()},
                                          double{std::numeric_limits<int32_t>::max()}));
}

bool CheckText(const std::string& text, const char* what, const CONVERT_PARAM& job, bool mayBeEmpty,
               std::string& error) {
  std::string reason;
  // The checks run in this order, so only the first broken rule is named in the error.
  if (!mayBeEmpty && text.empty()) {
    reason = "it is empty";
  } else if (text.size() > kMaxWriterPathBytes) {
    reason = "it is " + std::to_string(text.size()) + " bytes long; at most " +
             std::to_string(kMaxWriterPathBytes) + " can be opened";
  } else if (text.find('\0') != std::string::npos) {
    reason = "it holds a zero byte";
  } else {
    return true;
  }
  error = "The output of \"" + job.sourcePath + "\" cannot be written: the " + what + " is refused, " + reason + ".";
  return false;
}

}  // namespace

JobWriter ChooseJobWriter(const CONVERT_PARAM& job) {
  // The RealMedia category wins even when a WMV or WMA codec is chosen.
  if (job.category == kRealMediaCategory) return JobWriter::kRealMedia;
  if (EqualsIgnoringCase(job.videoCodec, "wmv3") || EqualsIgnoringCase(job.audioCodec, "wmav3"))
    return JobWriter::kAsf;
  return JobWriter::kGeneral;
}

bool FillQuendleOpenFields(QUENDLE_CmdPara_t& record, WriterRecordTexts& texts, const CONVERT_PARAM& job,
                           const WriterSourceFacts& source, std::string& error) {
  // Zeroed before the path check, so a refused job leaves no stale fields from an earlier job.
  std::memset(&record, 0, sizeof record);
  if (!CheckText(job.outputPath, "output path", job, false, error)) return false;
  texts.outputPath = job.outputPath;

  record.sourceWidth = source.pictureWidth;
  record.sourceHeight = source.pictureHeight;
  // An unknown probe rate defaults to 23.976 frames per second; the output size has no fallback
  // here, unlike the other writer.
  record.sourceFrameRate = source.probeFrameRate > 0 ? source.probeFrameRate : 23.976;
  record.sourceChannels = source.channels;
  record.sourceSampleRate = source.sampleRate;
  record.bitsPerSample = 16;
  record.outputWidth = job.outputWidth;
  record.outputHeight = job.outputHeight;
  record.videoBitRate = BitsPerSecond(job.videoBitRate);
  record.outputFrameRate = job.frameRate > 0 ? job.frameRate : 23.976;
  record.outputChannels = job.channels > 0 ? job.channels : 2;
  record.outputSampleRate = job.sampleRate > 0 ? job.sampleRate : 44100;
  record.audioBitRate = BitsPerSecond(job.audioBitRate);
  // Points into texts, so the record is only good while texts keeps this string unchanged.
  record.outputPath = texts.outputPath.c_str();
  return true;
}

bool FillMorvaneOpenFields(MORVANE_Cmd_t& record, WriterRecordTexts& texts, const CONVERT_PARAM& job,
                           const WriterSourceFacts& source, std::string& error) {
  std::memset(&record, 0, sizeof record);
  // Both texts are checked before either is copied; the base name may be empty.
  if (!CheckText(job.outputPath, "output path", job, false, error) ||
      !CheckText(job.outputBaseName, "output name", job, true, error))
    return false;
  texts.outputPath = job.outputPath;
  texts.outputBaseName = job.outputBaseName;
  texts.makerName = kMakerName;
  texts.programFolder = GetModuleFolder();

  record.sourceWidth = source.pictureWidth;
  record.sourceHeight = source.pictureHeight;
  record.sourceChannels = source.channels;
  record.sourceSampleRate = source.sampleRate;
  // An unset output size keeps the source picture size.
  record.outputWidth = job.outputWidth > 0 ? job.outputWidth : source.pictureWidth;
  record.outputHeight = job.outputHeight > 0 ? job.outputHeight : source.pictureHeight;
  record.outputChannels = job.channels > 0 ? job.channels : 2;
  record.outputSampleRate = job.sampleRate > 0 ? job.sampleRate : 44100;
  record.fixedOne1 = 1;
  record.fixedOne2 = 1;
  record.frameRate = job.frameRate > 0 ? job.frameRate : 25.0;
  record.fixedOne3 = 1;
  record.realMediaProfileCode = job.realMediaProfileCode;
  record.outputPath = texts.outputPath.c_str();
  record.outputBaseName = texts.outputBaseName.c_str();
  record.makerName = texts.makerName.c_str();
  record.programFolder = texts.programFolder.c_str();
  return true;
}

QUENDLE_CmdPara_t QuendleRecord{};
WriterRecordTexts QuendleRecordTexts;
MORVANE_Cmd_t MorvaneRecord{};
WriterRecordTexts MorvaneRecordTexts;
