#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/param_container.h"
#include "platform/outside/outside_encoders.h"
#include "ripper/frame_ring.h"
#include "ripper/output_settings.h"

// The writer that serves one ripped title: sarvex for most formats, quendle
// for WMV9 video, morvane for RealMedia. Each hands the feeder's items to
// its library through the library's own calls and knows how its output is
// started and closed.
//
// The library writes the title's file under the path in the settings; when
// a final path is given as well, that is a temporary name (rip_output_files.h)
// and Finish moves the closed file to the final name; a temporary that was
// not kept is removed when the writer goes. A failed title leaves nothing.
//
// Threads: Start and Finish (or Close) run on the UI thread (Start before
// the feeder, Finish once after it ended), Open and the items on the feeder
// thread. A library's non-zero answer is a refusal: the call returns false
// with a text naming what was refused and why.

enum class RipWriterKind { kSarvex, kQuendle, kMorvane };
const char* RipWriterName(RipWriterKind kind);

// RealMedia for the RealMedia format, the ASF writer for WMV9 video, else
// the general encoder.
RipWriterKind ChooseRipWriter(int format, const OUTPUT_SETTINGS& settings);

// The three libraries and where their last complaint can be read (optional).
struct RipWriterLibraries {
  outside::OutsideEncoders* calls = nullptr;
  std::function<std::string()> lastError;
};

// What a writer is given for its title, copied when the title starts.
struct RipWriterSetup {
  OUTPUT_SETTINGS settings;  // outputPath: where the library writes
  std::string finalPath;     // the title's name for the closed file; empty: outputPath
  double dvdFrameRate = 0;   // the disc's, as the navigation core reports it
  std::string titleName;     // "Title%02d": the RealMedia base name
  std::string programFolder;
};

class RipWriter {
 public:
  static std::unique_ptr<RipWriter> Make(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup);
  // A temporary that was not kept is removed.
  virtual ~RipWriter();

  RipWriterKind Kind() const { return kind_; }
  // The name the title's file gets when kept.
  const std::string& FinalPath() const;

  // UI thread, before the feeder starts. Sarvex begins its encode from the
  // argument vector; the record writers open from the first items instead.
  virtual bool Start(CParamContainer& args, int aspectX, int aspectY, std::int64_t durationSeconds,
                     std::string& error) {
    return true;
  }
  // The record writers need both the picture and the sound format to open.
  virtual bool OpensWithBothStreams() const { return false; }

  // Feeder thread. `video` and `audio` are the head items (null when that
  // ring is empty); `time` is counted from the start of the rip.
  virtual bool Open(const RING_SLOT* video, const RING_SLOT* audio, std::string& error) { return true; }
  virtual bool Video(const RING_SLOT& item, std::int64_t time, std::string& error) = 0;
  virtual bool Audio(const RING_SLOT& item, std::int64_t time, std::string& error) = 0;

  // UI thread, once, after the feeder ended: finishes the file.
  virtual bool Close(std::string& error) = 0;

  // UI thread, once, after the feeder ended: closes the file, then keeps it
  // under its final name (`keptPath`) when `keep` is true and it closed, or
  // removes it. False with a reason when it was not kept (none when `keep`
  // was false).
  bool Finish(bool keep, std::string& keptPath, std::string& error);

 protected:
  RipWriter(RipWriterKind kind, RipWriterLibraries libraries, RipWriterSetup setup);
  // The refusal text: what, and the library's own words when it has any.
  bool Refused(const std::string& what, std::string& error) const;

  outside::OutsideEncoders& Calls() const { return *libraries_.calls; }
  const RipWriterSetup& Setup() const { return setup_; }

 private:
  RipWriterKind kind_;
  RipWriterLibraries libraries_;
  RipWriterSetup setup_;
  bool settled_ = false;  // kept, or removed
};

// The open records as the ripper fills them (zeroed first), exposed for tests.
void FillRipQuendleRecord(QUENDLE_CmdPara_t& record, const RipWriterSetup& setup, const RING_SLOT* video,
                          const RING_SLOT* audio);
void FillRipMorvaneRecord(MORVANE_Cmd_t& record, const RipWriterSetup& setup, const RING_SLOT* video,
                          const RING_SLOT* audio);
