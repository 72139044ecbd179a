/*
 * Picks one of three writers for an output format and drives it through Start or Open, then Video
 * and Audio for each item, then Close. The sarvex writer hands the command-line arguments to its
 * library at Start. The quendle and morvane writers fill one record from the first items and send
 * numbered commands through a member of outside::OutsideEncoders. The base class writes under a
 * temporary path: Finish either keeps the file under its final name or deletes it, and a writer
 * destroyed without Finish deletes its temporary.
 */
#include "ripper/rip_writers.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/com/reference_time.h"
#include "ripper/rip_formats.h"
#include "ripper/rip_output_files.h"

namespace {

// The suffix for error texts, for example " at 12.500 s".
std::string At(std::int64_t time) {
  char text[48];
  std::snprintf(text, sizeof text, " at %.3f s", ReferenceTimeToSeconds(time));
  return text;
}

class SarvexRipWriter final : public RipWriter {
 public:
  SarvexRipWriter(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup)
      : RipWriter(kind, std::move(libraries), std::move(setup)) {}

  bool Start(CParamContainer& args, int aspectX, int aspectY, std::int64_t durationSeconds,
             std::string& error) override {
    // Any nonzero return is a refusal; Refused adds the library's last error text.
    if (Calls().fnStartSarvex(args.Argc(), args.Argv(), aspectX, aspectY, durationSeconds) != 0)
      return Refused("sarvex could not start \"" + FinalPath() + "\"", error);
    return true;
  }
  bool Video(const RING_SLOT& item, std::int64_t time, std::string& error) override {
    if (Calls().fnEncodeVideoData(item.first, item.second, time, item.data, item.size) != 0)
      return Refused("sarvex refused the picture" + At(time), error);
    return true;
  }
  bool Audio(const RING_SLOT& item, std::int64_t time, std::string& error) override {
    if (Calls().fnEncodeAudioData(item.first, item.second, time, item.data, item.size) != 0)
      return Refused("sarvex refused the sound" + At(time), error);
    return true;
  }
  bool Close(std::string& error) override {
    if (Calls().fnStopSarvex() != 0) return Refused("sarvex could not finish its file", error);
    return true;
  }
};

// quendle and morvane: one record, opened with command 0 from the first
// items, then commands 1 and 2 with its sample fields, then command 3.
template <typename Record, int (outside::OutsideEncoders::*Command)(int, Record*) noexcept,
          void (*Fill)(Record&, const RipWriterSetup&, const RING_SLOT*, const RING_SLOT*)>
class RecordRipWriter final : public RipWriter {
 public:
  RecordRipWriter(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup)
      : RipWriter(kind, std::move(libraries), std::move(setup)) {
    // The record is zeroed here and again by Fill at Open.
    std::memset(&record_, 0, sizeof record_);
  }

  // Tells the caller to hold Open until both a picture item and a sound item are available.
  bool OpensWithBothStreams() const override { return true; }

  bool Open(const RING_SLOT* video, const RING_SLOT* audio, std::string& error) override {
    Fill(record_, Setup(), video, audio);
    if (Send(outside::kWriterOpen) != 0)
      return Refused(std::string(RipWriterName(Kind())) + " could not open \"" + FinalPath() + "\"", error);
    return true;
  }
  bool Video(const RING_SLOT& item, std::int64_t time, std::string& error) override {
    return Item(outside::kWriterVideo, item, time, "picture", error);
  }
  bool Audio(const RING_SLOT& item, std::int64_t time, std::string& error) override {
    return Item(outside::kWriterAudio, item, time, "sound", error);
  }
  bool Close(std::string& error) override {
    if (Send(outside::kWriterClose) != 0)
      return Refused(std::string(RipWriterName(Kind())) + " could not finish its file", error);
    return true;
  }

 private:
  // Calls the encoder's command member with the one record, so the sample fields set by Item
  // travel with it.
  int Send(int command) { return (Calls().*Command)(command, &record_); }
  // Each item overwrites the record's sample start, data and size before its command is sent.
  bool Item(int command, const RING_SLOT& item, std::int64_t time, const char* what, std::string& error) {
    record_.sampleStart = time;
    record_.sampleData = item.data;
    record_.sampleSize = item.size;
    if (Send(command) != 0) return Refused(std::string(RipWriterName(Kind())) + " refused the " + what + At(time), error);
    return true;
  }

  Record record_;
};

using QuendleRipWriter = RecordRipWriter<QUENDLE_CmdPara_t, &outside::OutsideEncoders::QUENDLECMD, FillRipQuendleRecord>;
using MorvaneRipWriter = RecordRipWriter<MORVANE_Cmd_t, &outside::OutsideEncoders::morvane_cmd, FillRipMorvaneRecord>;

}  // namespace

const char* RipWriterName(RipWriterKind kind) {
  switch (kind) {
    case RipWriterKind::kQuendle:
      return "quendle";
    case RipWriterKind::kMorvane:
      return "morvane";
    default:
      return "sarvex";
  }
}

// The RealMedia format picks morvane, a wmv3 video codec picks quendle, and anything else picks
// sarvex.
RipWriterKind ChooseRipWriter(int format, const OUTPUT_SETTINGS& settings) {
  if (format == kRipFormatRealMedia) return RipWriterKind::kMorvane;
  if (settings.videoCodec == "wmv3") return RipWriterKind::kQuendle;
  return RipWriterKind::kSarvex;
}

std::unique_ptr<RipWriter> RipWriter::Make(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup) {
  switch (kind) {
    case RipWriterKind::kQuendle:
      return std::make_unique<QuendleRipWriter>(kind, std::move(libraries), std::move(setup));
    case RipWriterKind::kMorvane:
      return std::make_unique<MorvaneRipWriter>(kind, std::move(libraries), std::move(setup));
    default:
      return std::make_unique<SarvexRipWriter>(kind, std::move(libraries), std::move(setup));
  }
}

RipWriter::RipWriter(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup)
    : kind_(kind), libraries_(std::move(libraries)), setup_(std::move(setup)) {
  // Only a writer with a final path writes under a temporary, so only then is the temporary marked
  // in use; the destructor clears the mark.
  if (!setup_.finalPath.empty()) MarkRipTemporaryInUse(setup_.settings.outputPath, true);
}

RipWriter::~RipWriter() {
  if (setup_.finalPath.empty()) return;
  // A temporary of a writer dropped without Finish is nothing anyone asked to keep.
  if (!settled_) ::unlink(setup_.settings.outputPath.c_str());
  MarkRipTemporaryInUse(setup_.settings.outputPath, false);
}

const std::string& RipWriter::FinalPath() const {
  // Error texts name the final file even while the temporary is being written.
  return setup_.finalPath.empty() ? setup_.settings.outputPath : setup_.finalPath;
}

// When the close succeeds and keep is set, the temporary is renamed to the final path, or kept as
// is if there is no final path, and true is returned. Otherwise the file is deleted. A successful
// close with keep false clears error, so false with an empty error means the file was discarded.
bool RipWriter::Finish(bool keep, std::string& keptPath, std::string& error) {
  const bool closed = Close(error);
  const std::string& written = setup_.settings.outputPath;
  // Set before any outcome, so the destructor never deletes the file again.
  settled_ = true;
  if (closed && keep) {
    if (setup_.finalPath.empty()) {
      keptPath = written;
      return true;
    }
    if (KeepRipOutput(written, setup_.finalPath, keptPath, error)) return true;
  }
  // A file that failed is no file: it would claim a length it does not
  // have, or play nothing at all.
  if (!written.empty()) ::unlink(written.c_str());
  if (closed && !keep) error.clear();
  return false;
}

// Always returns false, so callers can return it directly. The text is what followed by a full
// stop, or what, a colon and the library's words.
bool RipWriter::Refused(const std::string& what, std::string& error) const {
  std::string words = libraries_.lastError ? libraries_.lastError() : std::string();
  error = words.empty() ? what + "." : what + ": " + words;
  return false;
}

// Source sizes come from the first items, and a null item leaves zeros. Bit rates are multiplied
// by 1024, and a zero frame rate, channel count or sample rate falls back to 23.976, 2 or 44100.
void FillRipQuendleRecord(QUENDLE_CmdPara_t& r, const RipWriterSetup& setup, const RING_SLOT* video,
                          const RING_SLOT* audio) {
  std::memset(&r, 0, sizeof r);
  const OUTPUT_SETTINGS& s = setup.settings;
  if (video) {
    r.sourceWidth = video->first;
    r.sourceHeight = video->second;
  }
  r.sourceFrameRate = setup.dvdFrameRate;
  if (audio) {
    r.sourceChannels = audio->first;
    r.sourceSampleRate = audio->second;
  }
  r.bitsPerSample = 16;
  r.outputWidth = s.width;
  r.outputHeight = s.height;
  r.videoBitRate = s.videoBitRate * 1024;
  r.outputFrameRate = s.frameRate > 0 ? s.frameRate : 23.976;
  r.outputChannels = s.channels > 0 ? s.channels : 2;
  r.outputSampleRate = s.sampleRate > 0 ? s.sampleRate : 44100;
  r.audioBitRate = static_cast<int32_t>(s.audioBitRate * 1024);
  // Points into the setup's string; it is not a copy.
  r.outputPath = s.outputPath.c_str();
}

// Unlike the quendle record, this record takes fixed output channels, sample rate and frame rate
// rather than the settings, and it also carries the title name and program folder.
void FillRipMorvaneRecord(MORVANE_Cmd_t& r, const RipWriterSetup& setup, const RING_SLOT* video,
                          const RING_SLOT* audio) {
  std::memset(&r, 0, sizeof r);
  const OUTPUT_SETTINGS& s = setup.settings;
  if (video) {
    r.sourceWidth = video->first;
    r.sourceHeight = video->second;
  }
  if (audio) {
    r.sourceChannels = audio->first;
    r.sourceSampleRate = audio->second;
  }
  r.outputWidth = s.width;
  r.outputHeight = s.height;
  r.outputChannels = 2;
  r.outputSampleRate = 44100;
  r.fixedOne1 = 1;
  r.fixedOne2 = 1;
  r.frameRate = 25.0;
  r.fixedOne3 = 1;
  r.realMediaProfileCode = s.realMediaPresetCode;
  r.outputPath = s.outputPath.c_str();
  r.outputBaseName = setup.titleName.c_str();
  r.makerName = "velk";
  r.programFolder = setup.programFolder.c_str();
}
