// The title's feeder: waits for the first data, opens the writer, merges
// the two rings by time into it and ends the title.
#include <algorithm>
#include <limits>
#include <thread>

#include "ripper/rip_engine.h"
#include "ripper/rip_time.h"

namespace {

constexpr int kPassMs = 10;

}  // namespace

class RipFeeder {
 public:
  RipFeeder(RipEngine& engine, RipFeedJob& job)
      : e_(engine), job_(job), writer_(*engine.writer_), clock_(engine.Clock()) {}

  int Run() {
    if (!e_.DiscOpen()) {
      e_.FailTitle("No disc is open.");
      End(false);
      return 1;
    }
    bool natural = false;
    if (WaitForFirstData() && Open()) natural = Merge();
    End(natural);
    return 0;
  }

 private:
  bool Stopped() const { return e_.stopRequest.load() != 0; }
  bool Failed() const { return e_.Outcome() == RipOutcome::kFailed; }
  bool Over() const { return Stopped() || Failed(); }
  void CatchUp() {
    if (clock_) clock_->CatchUpToAdvise();
  }
  // One pass of a wait: drive the clock, sleep; paused passes do not count.
  void WaitPass(int& passes) {
    CatchUp();
    e_.Sleep(kPassMs);
    if (!e_.Paused()) ++passes;
  }

  bool WaitForFirstData() {
    FrameRing& video = e_.VideoRing();
    FrameRing& audio = e_.AudioRing();
    for (int passes = 0; !Over() && video.Count() == 0 && audio.Count() == 0;) {
      if (passes >= job_.firstWaitPasses) {
        e_.FailTitle("No picture or sound came from the disc within " +
                     std::to_string(job_.firstWaitPasses * kPassMs / 1000) + " seconds.");
        return false;
      }
      WaitPass(passes);
    }
    // The record writers open from both formats: give the later stream a moment.
    if (writer_.OpensWithBothStreams()) {
      for (int passes = 0; !Over() && (video.Count() == 0 || audio.Count() == 0) && passes < job_.bothStreamsPasses;)
        WaitPass(passes);
    }
    return !Over();
  }

  bool Open() {
    FrameRing& video = e_.VideoRing();
    FrameRing& audio = e_.AudioRing();
    const RING_SLOT* v = video.Count() > 0 ? &video.Head() : nullptr;
    const RING_SLOT* a = audio.Count() > 0 ? &audio.Head() : nullptr;
    video.firstTime.store(v ? v->time : -1);
    audio.firstTime.store(a ? a->time : -1);
    // An empty ring has no time to give: the gate is the other ring's head.
    gate_ = std::max(v ? v->time : std::numeric_limits<std::int64_t>::min(),
                     a ? a->time : std::numeric_limits<std::int64_t>::min());
    e_.startGate_.store(gate_);
    std::string error;
    if (!writer_.Open(v, a, error)) {
      e_.FailTitle(error);
      return false;
    }
    return true;
  }

  // Hands the head of `ring` to the writer when it lies in the rip, then
  // removes it. False when the writer refused it.
  bool Take(FrameRing& ring, bool video) {
    const RING_SLOT& item = ring.Head();
    bool written = true;
    if (item.time >= gate_) {
      std::string error;
      written = video ? writer_.Video(item, item.time - gate_, error) : writer_.Audio(item, item.time - gate_, error);
      if (!written) e_.FailTitle(error);
    }
    ring.PopHead();
    lastItem_ = e_.waits_.now();
    return written;
  }

  // True when the title reached its end; false on a stop or a failure.
  bool Merge() {
    FrameRing& video = e_.VideoRing();
    FrameRing& audio = e_.AudioRing();
    RIP_STATE& state = e_.state_;
    lastItem_ = e_.waits_.now();
    while (!Over()) {
      const bool hasVideo = video.Count() > 0;
      const bool hasAudio = audio.Count() > 0;
      if (hasVideo && hasAudio) {
        // Sound goes first only when it is earlier; on equal times the picture does.
        const bool soundFirst = audio.Head().time < video.Head().time;
        if (!Take(soundFirst ? audio : video, !soundFirst)) return false;
      } else if (hasAudio || hasVideo) {
        if (!Take(hasAudio ? audio : video, hasVideo)) return false;
      } else if (e_.Paused()) {
        // Nothing comes while paused, and that is no stall.
        lastItem_ = e_.waits_.now();
        CatchUp();
        std::this_thread::yield();
      } else if (e_.ShownTitle() != state.rippedTitle.load() || e_.ShownDomain() != state.rippedDomain.load() ||
                 state.ripPosition.load() >= state.ripEnd.load()) {
        const int position = state.ripPosition.load();
        const int end = state.ripEnd.load();
        if (position < end - RipEngine::kEarlyEndSeconds) {
          e_.FailTitle("The title ended at " + FormatHms(position) + ", before the rip's end at " + FormatHms(end) +
                       ".");
          return false;
        }
        return true;
      } else if (e_.waits_.now() - lastItem_ > job_.stallLimit) {
        e_.FailTitle("The disc stopped delivering pictures and sound at " + FormatHms(state.ripPosition.load()) +
                     ".");
        return false;
      } else {
        // No sleep: pushing the clock to its next advise is what lets the
        // graph deliver the next items at once.
        CatchUp();
        std::this_thread::yield();
      }
    }
    return false;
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
  ComPtr<CVirtualClock> clock_;
  std::int64_t gate_ = 0;
  std::chrono::steady_clock::time_point lastItem_;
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
