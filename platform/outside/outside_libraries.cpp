/*
 * Binds the three libraries' free functions behind the OutsideEncoders contract. Each override
 * runs its library call through Guarded, which passes the result back. On a nonzero result Guarded
 * copies that library's last-error text into one shared message. A thrown exception becomes -1
 * with a generic message, so nothing leaves the noexcept calls. The message sits under a mutex
 * because the feed and UI threads both call in.
 */
#include "platform/outside/outside_libraries.h"

#include "platform/outside/morvane.h"
#include "platform/outside/quendle.h"
#include "platform/outside/sarvex.h"

namespace outside {

void OutsideLibraries::Keep(std::string message) noexcept {
  std::lock_guard lock(mutex_);
  lastError_ = std::move(message);
}

template <typename Call>
int OutsideLibraries::Guarded(const char* library, Call call, std::string (*lastError)()) noexcept {
  try {
    const int result = call();
    if (result != 0) Keep(lastError());
    return result;
  } catch (...) {
    // Building the message can itself throw, and the inner catch keeps that inside, since an
    // exception leaving a noexcept function ends the program.
    try {
      Keep(std::string(library) + ": the call failed unexpectedly");
    } catch (...) {
      // Only the text is lost; the result still tells.
    }
    return -1;
  }
}

int OutsideLibraries::fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration) noexcept {
  return Guarded(
      "sarvex", [&] { return ::fnStartSarvex(argc, argv, aspectX, aspectY, duration); }, &SarvexLastError);
}

int OutsideLibraries::fnEncodeVideoData(int width, int height, int64_t start, uint8_t* data, int size) noexcept {
  return Guarded(
      "sarvex", [&] { return ::fnEncodeVideoData(width, height, start, data, size); }, &SarvexLastError);
}

int OutsideLibraries::fnEncodeAudioData(int channels, int sampleRate, int64_t start, uint8_t* data,
                                        int size) noexcept {
  return Guarded(
      "sarvex", [&] { return ::fnEncodeAudioData(channels, sampleRate, start, data, size); }, &SarvexLastError);
}

int OutsideLibraries::fnStopSarvex() noexcept { return Guarded("sarvex", [] { return ::fnStopSarvex(); }, &SarvexLastError); }

int OutsideLibraries::QUENDLECMD(int command, QUENDLE_CmdPara_t* params) noexcept {
  return Guarded("quendle", [&] { return ::QUENDLECMD(command, params); }, &QuendleLastError);
}

int OutsideLibraries::morvane_cmd(int command, MORVANE_Cmd_t* params) noexcept {
  return Guarded("morvane", [&] { return ::morvane_cmd(command, params); }, &MorvaneLastError);
}

std::string OutsideLibraries::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

}  // namespace outside
