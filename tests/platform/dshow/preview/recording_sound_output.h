#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/sound_output.h"

// What a player sent to its sound output, kept by the test after the output
// itself has gone.
class SoundLog {
 public:
  struct Block {
    int channels, rate;
    std::vector<std::int16_t> samples;
  };

  void Add(Block block) {
    std::lock_guard lock(lock_);
    blocks_.push_back(std::move(block));
    changed_.notify_all();
  }
  void AddClear() {
    std::lock_guard lock(lock_);
    ++clears_;
  }
  void MarkClosed() {
    std::lock_guard lock(lock_);
    closed_ = true;
  }
  std::vector<Block> Blocks() const {
    std::lock_guard lock(lock_);
    return blocks_;
  }
  int Clears() const {
    std::lock_guard lock(lock_);
    return clears_;
  }
  bool Closed() const {
    std::lock_guard lock(lock_);
    return closed_;
  }
  // Waits until `count` blocks were played; the guard only keeps a stalled
  // stream from hanging the run.
  bool WaitForBlocks(std::size_t count, std::chrono::seconds guard = std::chrono::seconds(60)) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, guard, [&] { return blocks_.size() >= count; });
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<Block> blocks_;
  int clears_ = 0;
  bool closed_ = false;
};

// A sound output that plays nothing and records everything into a log.
class RecordingSoundOutput final : public sound::SoundOutput {
 public:
  explicit RecordingSoundOutput(std::shared_ptr<SoundLog> log) : log_(std::move(log)) {}
  ~RecordingSoundOutput() override { log_->MarkClosed(); }

  void Play(const std::int16_t* samples, int frames, int channels, int rate) override {
    played_ += frames;
    log_->Add({channels, rate, std::vector<std::int16_t>(samples, samples + std::size_t(frames) * channels)});
  }
  void Clear() override { log_->AddClear(); }

 private:
  std::shared_ptr<SoundLog> log_;
};
