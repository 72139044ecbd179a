#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/slot_ring.h"
#include "engine/wait_signal.h"

// The feeder both programs run on a job's own thread: it waits for the
// first decoded items, opens the job's writer from them, then merges the
// video ring and the audio ring by time into the writer until the job ends.
// Items before the gate (the later of the two first items) are taken
// without being written, so that the output starts where both streams do.
//
// What differs between the converter's feed threads and the ripper's
// feeders comes through FeedHooks: when the first items are enough, what
// an idle moment with both rings empty means (wait, the job's end, a
// stall), what a stop or a pause does, and what to do between rounds. The
// writer comes through RingWriter. All waits are on the rings' WaitSignal
// through injected SignalWaits: the feeder sleeps until an item comes, a
// value its hooks read changes (whoever changes it notifies the signal) or
// a deadline its hooks gave passes, and never polls.

template <class Slot>
class RingWriter {
 public:
  virtual ~RingWriter() = default;
  // Opens the output from the first items (either may be absent); false
  // with the reason.
  virtual bool Open(const Slot* video, const Slot* audio, std::string& error) = 0;
  // One item at or after the gate; false with the reason when refused.
  virtual bool Write(const Slot& item, bool video, std::int64_t gate, std::string& error) = 0;
};

// What a feeder does when both rings are empty.
struct IdleVerdict {
  enum Kind { kWait, kEnd, kFail };
  Kind kind = kWait;
  // kWait: the latest moment to look again without an event; max(): none.
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();

  static IdleVerdict WaitUntil(std::chrono::steady_clock::time_point until) { return {kWait, until}; }
  static IdleVerdict WaitForEvent() { return {}; }
  static IdleVerdict End() { return {kEnd, {}}; }
  static IdleVerdict Failed() { return {kFail, {}}; }
};

class FeedHooks {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~FeedHooks() = default;
  // A stop was asked; DrainsOnStop: what waits is written first.
  virtual bool StopAsked() const = 0;
  virtual bool DrainsOnStop() const = 0;
  // The job failed (the feeder's own failures come through Fail).
  virtual bool Failed() const = 0;
  virtual void Fail(const std::string& reason) = 0;
  // While paused nothing is expected: a first wait does not count the time.
  virtual bool Paused() const { return false; }
  // Before each wait: the moment to push anything the decoder waits on.
  virtual void Idle() {}
  // Both rings empty, no stop: end, fail or wait. lastItem is when the
  // last item was taken; a hook may move it (nothing is due while paused).
  virtual IdleVerdict WhenEmpty(TimePoint& lastItem) = 0;
  // After each round (an item taken or an idle wait): false ends the feed.
  virtual bool AfterRound(bool stopping) { return true; }
};

template <class Slot>
class RingFeeder {
 public:
  enum class FirstData { kReady, kStopped, kTimedOut };
  enum class End { kEnded, kStopped, kFailed };

  RingFeeder(SlotRing<Slot>& video, SlotRing<Slot>& audio, RingWriter<Slot>& writer, FeedHooks& hooks,
             SignalWaits waits)
      : video_(video), audio_(audio), writer_(writer), hooks_(hooks), waits_(std::move(waits)) {}

  // Waits until ready() holds, a stop or failure comes (kStopped) or span
  // of unpaused time has passed (kTimedOut).
  template <class Ready>
  FirstData WaitForFirstData(Ready ready, std::chrono::milliseconds span) {
    WaitSignal& signal = video_.Signal();
    auto deadline = waits_.now() + span;
    for (;;) {
      const std::uint64_t seen = signal.Generation();
      if (hooks_.StopAsked() || hooks_.Failed()) return FirstData::kStopped;
      if (ready()) return FirstData::kReady;
      hooks_.Idle();
      const auto before = waits_.now();
      if (hooks_.Paused()) {
        waits_.wait(signal, seen, kWaitForever);
        deadline += waits_.now() - before;
        continue;
      }
      if (before >= deadline) return FirstData::kTimedOut;
      waits_.wait(signal, seen, SpanUntil(deadline, before));
    }
  }

  // The gate from the items at the heads (none: 0), then the writer's open.
  // False when the writer refused; the reason went to the hooks.
  bool OpenAtGate(const Slot*& video, const Slot*& audio) {
    video = video_.Count() > 0 ? &video_.Head() : nullptr;
    audio = audio_.Count() > 0 ? &audio_.Head() : nullptr;
    if (video || audio) {
      gate_ = std::max(video ? RingItemTime(*video) : std::numeric_limits<std::int64_t>::min(),
                       audio ? RingItemTime(*audio) : std::numeric_limits<std::int64_t>::min());
    }
    std::string error;
    if (!writer_.Open(video, audio, error)) {
      hooks_.Fail(error);
      return false;
    }
    return true;
  }

  // The merge: both rings holding items, the earlier goes first, the
  // picture on equal times; either alone, its head.
  End Merge() {
    WaitSignal& signal = video_.Signal();
    auto lastItem = waits_.now();
    // Read before each round's first test, AfterRound's included: a value
    // a hook tests that changes after the test (and notifies) has moved
    // the generation past seen, so the round's wait returns at once instead
    // of sleeping through the change.
    std::uint64_t seen = signal.Generation();
    for (;;) {
      if (hooks_.Failed()) return End::kFailed;
      const bool stopping = hooks_.StopAsked();
      if (stopping && !hooks_.DrainsOnStop()) return End::kStopped;
      const bool haveVideo = video_.Count() > 0, haveAudio = audio_.Count() > 0;
      if (haveVideo || haveAudio) {
        const bool takeVideo =
            haveVideo && (!haveAudio || RingItemTime(video_.Head()) <= RingItemTime(audio_.Head()));
        if (!Take(takeVideo ? video_ : audio_, takeVideo)) return End::kFailed;
        lastItem = waits_.now();
      } else if (stopping) {
        return End::kStopped;
      } else {
        const IdleVerdict verdict = hooks_.WhenEmpty(lastItem);
        if (verdict.kind == IdleVerdict::kEnd) return End::kEnded;
        if (verdict.kind == IdleVerdict::kFail) return End::kFailed;
        hooks_.Idle();
        waits_.wait(signal, seen, SpanUntil(verdict.until, waits_.now()));
      }
      seen = signal.Generation();
      if (!hooks_.AfterRound(stopping)) return End::kEnded;
    }
  }

  std::int64_t Gate() const { return gate_; }
  std::int64_t Written(bool video) const { return video ? picturesWritten_ : blocksWritten_; }

 private:
  // Hands the head to the writer when it lies at or after the gate, then
  // takes it from its ring. False when the writer refused it.
  bool Take(SlotRing<Slot>& ring, bool isVideo) {
    const Slot& item = ring.Head();
    if (RingItemTime(item) >= gate_) {
      std::string error;
      if (!writer_.Write(item, isVideo, gate_, error)) {
        ring.PopHead();
        hooks_.Fail(error);
        return false;
      }
      ++(isVideo ? picturesWritten_ : blocksWritten_);
    }
    ring.PopHead();
    return true;
  }

  SlotRing<Slot>& video_;
  SlotRing<Slot>& audio_;
  RingWriter<Slot>& writer_;
  FeedHooks& hooks_;
  SignalWaits waits_;
  std::int64_t gate_ = 0;
  std::int64_t picturesWritten_ = 0;
  std::int64_t blocksWritten_ = 0;
};
