// The title's feeder: the engine's shared feeder over the two rings, with
// the ripper's hooks: the first-data wait, the writer's open, the merge by
// time into the writer, the virtual clock pushed while the rings are empty,
// and the title's end.
#include <algorithm>
#include <limits>

#include "engine/ring_feeder.h"
#include "platform/com/reference_time.h"
#include "ripper/rip_engine.h"
#include "ripper/rip_time.h"

namespace {

constexpr int kPassMs = 10;

// The title's writer behind the feeder's writer interface: items go on
// with their time counted from the gate.
class RipRingWriter : public RingWriter<RING_SLOT> {
 public:
  explicit RipRingWriter(RipWriter& writer) : writer_(writer) {}
  bool Open(const RING_SLOT* video, const RING_SLOT* audio, std::string& error) override {
    return writer_.Open(video, audio, error);
  }
  bool Write(const RING_SLOT& item, bool video, std::int64_t gate, std::string& error) override {
    return video ? writer_.Video(item, item.time - gate, error) : writer_.Audio(item, item.time - gate, error);
  }

 private:
  RipWriter& writer_;
};

}  // namespace

class RipFeeder : public FeedHooks {
 public:
  RipFeeder(RipEngine& engine, RipFeedJob& job)
      : e_(engine),
        job_(job),
        writer_(*engine.writer_),
        ringWriter_(writer_),
        clock_(engine.Clock()),
        feeder_(engine.VideoRing(), engine.AudioRing(), ringWriter_, *this, engine.waits_) {}

  int Run() {
    if (!e_.DiscOpen()) {
      e_.FailTitle("No disc is open.");
      End(false);
      return 1;
    }
    bool natural = false;
    if (WaitForFirstData() && Open()) natural = feeder_.Merge() == RingFeeder<RING_SLOT>::End::kEnded;
    End(natural);
    return 0;
  }

  // FeedHooks
  bool StopAsked() const override { return e_.stopRequest.load() != 0; }
  bool DrainsOnStop() const override { return false; }
  bool Failed() const override { return e_.Outcome() == RipOutcome::kFailed; }
  void Fail(const std::string& reason) override { e_.FailTitle(reason); }
  bool Paused() const override { return e_.Paused(); }
  // No sleep while the rings are empty: pushing the clock to its next
  // advise is what lets the graph deliver the next items at once, and a
  // new advise wakes the feeder to push again.
  void Idle() override {
    if (clock_) clock_->CatchUpToAdvise();
  }
  IdleVerdict WhenEmpty(TimePoint& lastItem) override {
    RIP_STATE& state = e_.state_;
    if (Paused()) {
      // Nothing comes while paused, and that is no stall.
      lastItem = e_.waits_.now();
      return IdleVerdict::WaitForEvent();
    }
    if (e_.ShownTitle() != state.rippedTitle.load() || e_.ShownDomain() != state.rippedDomain.load() ||
        state.ripPosition.load() >= state.ripEnd.load()) {
      const int position = state.ripPosition.load();
      const int end = state.ripEnd.load();
      if (position < end - RipEngine::kEarlyEndSeconds) {
        Fail("The title ended at " + FormatHms(position) + ", before the rip's end at " + FormatHms(end) + ".");
        return IdleVerdict::Failed();
      }
      return IdleVerdict::End();
    }
    const TimePoint stalledAt = lastItem + job_.stallLimit;
    if (e_.waits_.now() > stalledAt) {
      Fail("The disc stopped delivering pictures and sound at " + FormatHms(state.ripPosition.load()) + ".");
      return IdleVerdict::Failed();
    }
    return IdleVerdict::WaitUntil(stalledAt + std::chrono::milliseconds(1));
  }

 private:
  bool WaitForFirstData() {
    FrameRing& video = e_.VideoRing();
    FrameRing& audio = e_.AudioRing();
    using FirstData = RingFeeder<RING_SLOT>::FirstData;
    const auto first = feeder_.WaitForFirstData([&] { return video.Count() > 0 || audio.Count() > 0; },
                                                std::chrono::milliseconds(int64_t{job_.firstWaitPasses} * kPassMs));
    if (first == FirstData::kTimedOut) {
      e_.FailTitle("No picture or sound came from the disc within " +
                   std::to_string(job_.firstWaitPasses * kPassMs / 1000) + " seconds.");
      return false;
    }
    if (first == FirstData::kStopped) return false;
    // The record writers open from both formats: give the later stream a moment.
    if (writer_.OpensWithBothStreams()) {
      const auto both = feeder_.WaitForFirstData([&] { return video.Count() > 0 && audio.Count() > 0; },
                                                 std::chrono::milliseconds(int64_t{job_.bothStreamsPasses} * kPassMs));
      if (both == FirstData::kStopped) return false;
    }
    return true;
  }

  bool Open() {
    const RING_SLOT* v = nullptr;
    const RING_SLOT* a = nullptr;
    const bool opened = feeder_.OpenAtGate(v, a);
    e_.VideoRing().firstTime.store(v ? v->time : -1);
    e_.AudioRing().firstTime.store(a ? a->time : -1);
    e_.startGate_.store(feeder_.Gate());
    // Stream time runs at least as fast as the title's own, so an item
    // before this is before the rip's end; a second less, as the gate may
    // lie a little past the range's first second.
    const std::int64_t duration = std::max(e_.state_.ripDuration.load() - 1, 0);
    e_.tailFrom_.store(feeder_.Gate() + duration * kUnitsPerSecond);
    return opened;
  }

  void End(bool natural) {
    RipOutcome running = RipOutcome::kRunning;
    e_.outcome_.compare_exchange_strong(running, natural ? RipOutcome::kComplete : RipOutcome::kStopped);
    const bool stopped = e_.Outcome() == RipOutcome::kStopped;
    e_.state_.lastFinishedRow.store(job_.row);
    // A stop asked by the UI ends the queue there; any other end goes on.
    // Posted before the done flag, so done means the feeder did all it will.
    if (!stopped && job_.post) {
      job_.post(3, 0);
      job_.post(0, job_.row + 1);
    }
    e_.feederDone = 1;
  }

  RipEngine& e_;
  RipFeedJob& job_;
  RipWriter& writer_;
  RipRingWriter ringWriter_;
  ComPtr<CVirtualClock> clock_;
  RingFeeder<RING_SLOT> feeder_;
};

namespace {

int Feed(RipEngine& engine, RipFeedJob& job) {
  try {
    return RipFeeder(engine, job).Run();
  } catch (...) {
    engine.FailTitle("The rip ended on an unexpected error.");
    if (job.post) {
      job.post(3, 0);
      job.post(0, job.row + 1);
    }
    engine.feederDone = 1;
    return 0;
  }
}

}  // namespace

int EncoderFeedThread(RipEngine& engine, RipFeedJob& job) { return Feed(engine, job); }
int AsfFeedThread(RipEngine& engine, RipFeedJob& job) { return Feed(engine, job); }
int RealMediaFeedThread(RipEngine& engine, RipFeedJob& job) { return Feed(engine, job); }

void RipEngine::StartFeeder(RipFeedJob job) {
  if (feeder_.joinable()) {
    // The last title's feeder is normally long done (StopEncoding joined it);
    // one still running is ended without touching this title's stop request.
    if (feederDone.load() == 0) {
      const int request = stopRequest.exchange(1);
      feederDone.WaitUntilSet();
      stopRequest.store(request);
    }
    feeder_.join();
  }
  writer_ = std::move(job.writer);
  {
    std::lock_guard lock(failureLock_);
    failure_.clear();
  }
  outcome_.store(RipOutcome::kRunning);
  // Cleared here, not by the feeder: a StopFeeder right after this call must
  // wait for this feeder, not see the last one's flag.
  feederDone = 0;
  int (*entry)(RipEngine&, RipFeedJob&) = EncoderFeedThread;
  if (writer_ && writer_->Kind() == RipWriterKind::kQuendle) entry = AsfFeedThread;
  if (writer_ && writer_->Kind() == RipWriterKind::kMorvane) entry = RealMediaFeedThread;
  if (!writer_) {
    FailTitle("No writer was chosen for the title.");
    feederDone = 1;
    if (job.post) {
      job.post(3, 0);
      job.post(0, job.row + 1);
    }
    return;
  }
  feeder_ = std::thread([this, entry, job = std::move(job)]() mutable { entry(*this, job); });
}
