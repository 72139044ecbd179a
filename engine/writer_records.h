#pragma once

#include <string>

#include "engine/conversion_backends.h"
#include "engine/convert_param.h"
#include "platform/outside/outside_encoders.h"

// The writer that serves a graph-mode job: the RealMedia writer for the
// RealMedia category, the ASF writer for WMV video or WMA audio, else the
// general encoder.
JobWriter ChooseJobWriter(const CONVERT_PARAM& job);

// What the first samples of a job tell about the source.
struct WriterSourceFacts {
  double probeFrameRate = 0;  // the probe's frame rate; 0 when unknown
  int pictureWidth = 0;       // of the first picture in the video ring
  int pictureHeight = 0;
  int channels = 0;           // of the first audio block
  int sampleRate = 0;         // Hz
};

// The texts a writer record points at. Owned by the caller next to the
// record and kept while the writer may read them (until command 3); it
// neither copies nor moves, so the pointers stay good.
class WriterRecordTexts {
 public:
  WriterRecordTexts() = default;
  WriterRecordTexts(const WriterRecordTexts&) = delete;
  WriterRecordTexts& operator=(const WriterRecordTexts&) = delete;

  std::string outputPath;
  std::string outputBaseName;
  std::string makerName;
  std::string programFolder;
};

// Longest output path, in bytes, that a writer can open.
inline constexpr size_t kMaxWriterPathBytes = 4095;

// Clear the record to zero bytes, then fill its open fields from the job and
// the source facts. A path the writer cannot take (empty, too long, holding a
// zero byte) is refused: false with error set, the record left all zero.
bool FillQuendleOpenFields(QUENDLE_CmdPara_t& record, WriterRecordTexts& texts, const CONVERT_PARAM& job,
                           const WriterSourceFacts& source, std::string& error);
bool FillMorvaneOpenFields(MORVANE_Cmd_t& record, WriterRecordTexts& texts, const CONVERT_PARAM& job,
                           const WriterSourceFacts& source, std::string& error);

// The one record of each writer that the program keeps, with the texts it
// points at; the feed thread fills and opens them, the job's end closes them.
extern QUENDLE_CmdPara_t QuendleRecord;
extern WriterRecordTexts QuendleRecordTexts;
extern MORVANE_Cmd_t MorvaneRecord;
extern WriterRecordTexts MorvaneRecordTexts;
