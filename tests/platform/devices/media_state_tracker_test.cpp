/*
 * Checks that MediaStateTracker reports an arrival or a removal only when a drive's disc state
 * flips from what it last knew, with Reset replacing everything known. Each Update is judged
 * against the state left by the Reset and the Updates before it, so the steps must run in this
 * order.
 */
#include "platform/devices/media_state_tracker.h"

#include <gtest/gtest.h>

namespace {

using devices::MediaChange;

TEST(MediaStateTracker, OnlyAChangeOfStateIsAnArrivalOrARemoval) {
  devices::MediaStateTracker tracker;
  tracker.Reset({{"/dev/sr0", true}, {"/dev/sr1", false}});
  struct Step {
    const char* node;
    bool hasMedia;
    MediaChange change;
  };
  // A drive never heard of counts as empty: /dev/sr5 with a disc arrives, while /dev/sr6 without
  // one is no news, and neither is a nameless drive with a disc.
  const Step steps[] = {
      {"/dev/sr0", true, MediaChange::kNone},      // held a disc at the start
      {"/dev/sr1", false, MediaChange::kNone},     // a look at an empty drive
      {"/dev/sr1", true, MediaChange::kArrival},
      {"/dev/sr1", true, MediaChange::kNone},      // the same disc told again
      {"/dev/sr0", false, MediaChange::kRemoval},
      {"/dev/sr0", false, MediaChange::kNone},
      {"/dev/sr0", true, MediaChange::kArrival},
      {"/dev/sr5", true, MediaChange::kArrival},   // a drive first heard of, with a disc
      {"/dev/sr6", false, MediaChange::kNone},
      {"", true, MediaChange::kNone},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(tracker.Update({step.node, step.hasMedia}), step.change) << step.node << " " << step.hasMedia;
  }
}

TEST(MediaStateTracker, ResetForgetsWhatWasHeardBefore) {
  devices::MediaStateTracker tracker;
  EXPECT_EQ(tracker.Update({"/dev/sr0", true}), MediaChange::kArrival);
  // After Reset({}) /dev/sr0 is unknown again, so its earlier arrival no longer counts.
  tracker.Reset({});
  EXPECT_EQ(tracker.Update({"/dev/sr0", false}), MediaChange::kNone);
  EXPECT_EQ(tracker.Update({"/dev/sr0", true}), MediaChange::kArrival);
}

}  // namespace
