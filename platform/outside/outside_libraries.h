#pragma once

#include <mutex>
#include <string>

#include "platform/outside/outside_encoders.h"

namespace outside {

// The three encoder libraries as the program binds them: sarvex, quendle
// and morvane, each behind the call contract.
class OutsideLibraries : public OutsideEncoders {
 public:
  int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration) noexcept override;
  int fnEncodeVideoData(int width, int height, int64_t start, uint8_t* data, int size) noexcept override;
  int fnEncodeAudioData(int channels, int sampleRate, int64_t start, uint8_t* data, int size) noexcept override;
  int fnStopSarvex() noexcept override;
  int QUENDLECMD(int command, QUENDLE_CmdPara_t* params) noexcept override;
  int morvane_cmd(int command, MORVANE_Cmd_t* params) noexcept override;

  // The message of the most recent failed call of any of the three, "" when
  // none has failed. The callers do not look at the results; whoever reports
  // a job's outcome looks here.
  std::string LastError() const;

 private:
  // Runs one library call; keeps the library's message when it fails. A
  // call that throws counts as failed: nothing crosses back to the caller.
  template <typename Call>
  int Guarded(const char* library, Call call, std::string (*lastError)()) noexcept;
  void Keep(std::string message) noexcept;

  mutable std::mutex mutex_;
  std::string lastError_;
};

}  // namespace outside
