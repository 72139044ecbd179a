#pragma once

#include <memory>
#include <thread>

#include "engine/conversion_backends.h"
#include "engine/feed_threads.h"
#include "platform/win/windows/window.h"

namespace outside {
class OutsideEncoders;
}

// The feed pipeline the main dialog installs: the sample rings of this
// process and one feed thread per graph-mode job, writing into the outside
// libraries and posting to the dialog's window. Lives on the UI thread.
class RingFeedPipeline : public FeedPipeline {
 public:
  RingFeedPipeline(win::WindowHandle dialog, outside::OutsideEncoders& writers, FeedClock clock = FeedClock::System());
  // Releases a thread still running (FeedStopFlag) and joins it.
  ~RingFeedPipeline() override;
  RingFeedPipeline(const RingFeedPipeline&) = delete;
  RingFeedPipeline& operator=(const RingFeedPipeline&) = delete;

  void ResetSampleRings() override;
  // Takes its snapshot of the job at CurrentJobIndex, its source record and
  // the source formats, then starts the writer's feed thread. The previous
  // job's thread has ended by then (the queue waited for FeedDoneFlag).
  void StartFeedThread(JobWriter writer) override;

  // Waits for the running feed thread, if any.
  void Join();
  // Passes of 10 ms in the first wait of the threads started from now on.
  void SetFirstWaitPasses(int passes) { firstWaitPasses_ = passes; }

 private:
  win::WindowHandle dialog_;
  outside::OutsideEncoders& writers_;
  FeedClock clock_;
  int firstWaitPasses_ = 6000;
  // Owned here so that it outlives the thread that reads it.
  std::unique_ptr<FeedThreadContext> context_;
  std::thread thread_;
};
