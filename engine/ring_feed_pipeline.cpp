/*
 * Runs one graph-mode job's feed thread at a time: each start joins the previous thread, snapshots
 * the current job, its probe record and the source formats into an owned context, and runs the
 * writer's body on it.
 */
#include "engine/ring_feed_pipeline.h"

#include "engine/conversion_flags.h"
#include "engine/job_list.h"
#include "engine/sample_rings.h"
#include "engine/source_formats.h"

RingFeedPipeline::RingFeedPipeline(win::WindowHandle dialog, outside::OutsideEncoders& writers, FeedClock clock)
    : dialog_(dialog), writers_(writers), clock_(std::move(clock)) {
  AllocSampleRings();
}

RingFeedPipeline::~RingFeedPipeline() {
  if (thread_.joinable()) FeedStopFlag = 1;
  Join();
}

void RingFeedPipeline::Join() {
  if (thread_.joinable()) thread_.join();
}

void RingFeedPipeline::ResetSampleRings() {
  // The running thread reads the rings, so it has ended before they are emptied.
  Join();
  ::ResetSampleRings();
}

void RingFeedPipeline::StartFeedThread(JobWriter writer) {
  Join();
  auto context = std::make_unique<FeedThreadContext>();
  // An index outside the job list takes CurrentJob instead.
  if (CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size()) {
    context->job = JobList.At(CurrentJobIndex);
  } else {
    context->job = CurrentJob;
  }
  // Outside the source list, the probe fields keep the context's defaults.
  if (CurrentJobIndex >= 0 && CurrentJobIndex < SourceInfoList.Size()) {
    const MEDIAFILEINFO& probe = SourceInfoList.At(CurrentJobIndex);
    context->probeFrameRate = probe.frameRate;
    context->probeHasVideo = probe.hasVideo != 0;
    context->probeHasAudio = probe.hasAudio != 0;
  }
  context->videoFormat = SourceVideoFormat;
  context->audioFormat = SourceAudioFormat;
  context->dialog = dialog_;
  context->writers = &writers_;
  context->clock = clock_;
  context->firstWaitPasses = firstWaitPasses_;
  // Until its thread has taken a sample, the new job has reached nothing:
  // the last job's position must not be read (or recorded, when the job is
  // stopped before its first sample) as this one's.
  const FeedProgress nothingReached = ComputeFeedProgress(0, context->job.trimStart, context->job.trimEnd);
  FeedJobPosition = nothingReached.position;
  FeedJobRemaining = nothingReached.remaining;
  // Replaced only after the Join above, which ended the thread reading the old context.
  context_ = std::move(context);

  // Sarvex is the default body; kAsf and kRealMedia pick their own.
  int (*body)(const FeedThreadContext&) = &SarvexFeedThread;
  if (writer == JobWriter::kAsf) body = &QuendleFeedThread;
  if (writer == JobWriter::kRealMedia) body = &MorvaneFeedThread;
  const FeedThreadContext& running = *context_;
  // The thread holds a reference into context_, which lives until the next start or destruction,
  // both of which join first.
  thread_ = std::thread([body, &running] { body(running); });
}
