#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/outside/outside_encoders.h"

// The three encoder libraries as a log: each call adds one line
// ("video 352x288 @0 152064", "quendle 1 @400000 152064"), and a chosen call
// can be refused (answer -1) from its n-th time on. The open records are
// kept as they were sent. As the real libraries do, a start or open that is
// not refused makes the output file (a few bytes; where its folder exists).
// Thread-safe: the feeder and the UI thread call it.
class FakeEncoders final : public outside::OutsideEncoders {
 public:
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Lines that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Refuses the `nth` call (1-based) of `name` and every later one.
  void RefuseFrom(const std::string& name, int nth) {
    std::lock_guard lock(mutex_);
    refuse_ = name;
    refuseFrom_ = nth;
  }
  std::vector<std::string> startArgs;
  QUENDLE_CmdPara_t quendleOpen{};
  MORVANE_Cmd_t morvaneOpen{};
  std::string quendlePath, morvanePath, morvaneBase, morvaneMaker, morvaneFolder;

  int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t duration) noexcept override {
    std::lock_guard lock(mutex_);
    startArgs.assign(argv + 1, argv + argc);
    return MakeFile(startArgs.empty() ? "" : startArgs.back(),
                    Note("start " + std::to_string(aspectX) + ":" + std::to_string(aspectY) + " " + std::to_string(duration)));
  }
  // While held, picture calls wait until released: an encoder slow to
  // hand its thread back.
  void Hold() {
    std::lock_guard lock(holdMutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(holdMutex_);
      held_ = false;
    }
    holdChanged_.notify_all();
  }
  // A picture call waits in the hold now.
  bool Holding() const { return holding_.load(); }

  int fnEncodeVideoData(int w, int h, int64_t start, uint8_t*, int size) noexcept override {
    {
      std::unique_lock hold(holdMutex_);
      holding_ = held_;
      holdChanged_.wait(hold, [this] { return !held_; });
      holding_ = false;
    }
    std::lock_guard lock(mutex_);
    return Note("video " + std::to_string(w) + "x" + std::to_string(h) + " @" + std::to_string(start) + " " +
                std::to_string(size));
  }
  int fnEncodeAudioData(int channels, int rate, int64_t start, uint8_t*, int size) noexcept override {
    std::lock_guard lock(mutex_);
    return Note("audio " + std::to_string(channels) + "/" + std::to_string(rate) + " @" + std::to_string(start) + " " +
                std::to_string(size));
  }
  int fnStopSarvex() noexcept override {
    std::lock_guard lock(mutex_);
    return Note("stop");
  }
  int QUENDLECMD(int command, QUENDLE_CmdPara_t* p) noexcept override {
    std::lock_guard lock(mutex_);
    if (command == outside::kWriterOpen) {
      quendleOpen = *p;
      quendlePath = p->outputPath ? p->outputPath : "";
      return MakeFile(quendlePath, Note("quendle " + Item(command, p->sampleStart, p->sampleSize)));
    }
    return Note("quendle " + Item(command, p->sampleStart, p->sampleSize));
  }
  int morvane_cmd(int command, MORVANE_Cmd_t* p) noexcept override {
    std::lock_guard lock(mutex_);
    if (command == outside::kWriterOpen) {
      morvaneOpen = *p;
      morvanePath = p->outputPath ? p->outputPath : "";
      morvaneBase = p->outputBaseName ? p->outputBaseName : "";
      morvaneMaker = p->makerName ? p->makerName : "";
      morvaneFolder = p->programFolder ? p->programFolder : "";
      return MakeFile(morvanePath, Note("morvane " + Item(command, p->sampleStart, p->sampleSize)));
    }
    return Note("morvane " + Item(command, p->sampleStart, p->sampleSize));
  }

 private:
  static std::string Item(int command, int64_t start, int size) {
    if (command == outside::kWriterVideo || command == outside::kWriterAudio)
      return std::to_string(command) + " @" + std::to_string(start) + " " + std::to_string(size);
    return std::to_string(command);
  }
  static int MakeFile(const std::string& path, int answer) {
    if (answer == 0 && !path.empty()) std::ofstream(path) << "fake";
    return answer;
  }
  int Note(const std::string& line) {
    log_.push_back(line);
    const std::string name = line.substr(0, line.find(' '));
    if (name == refuse_ && ++seen_ >= refuseFrom_) return -1;
    return 0;
  }

  mutable std::mutex mutex_;
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool held_ = false;
  std::atomic<bool> holding_{false};
  std::vector<std::string> log_;
  std::string refuse_;
  int refuseFrom_ = 0;
  int seen_ = 0;
};
