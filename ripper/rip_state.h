#pragma once

#include <atomic>

// The values that describe the running rip, shared by the main dialog's
// logic (UI thread), the frame callbacks (tolmire's delivery threads) and
// the title's feeder. Each is written by one side and read by the others,
// so each is an atomic.
struct RIP_STATE {
  std::atomic<int> currentRow{-1};       // the row being played or ripped
  std::atomic<int> lastFinishedRow{-1};  // the row a feeder ended last
  std::atomic<int> rippedTitle{0};       // DVD title of the running rip
  std::atomic<int> rippedDomain{0};      // DVD domain then (4, Title)
  std::atomic<int> ripStart{0};          // seconds from the title's start
  std::atomic<int> ripEnd{0};
  std::atomic<int> ripDuration{0};       // ripEnd - ripStart
  std::atomic<int> ripPosition{0};       // the disc's current time, seconds
  std::atomic<int> pendingReloadAction{0};  // ReloadAction
  std::atomic<int> discReady{0};         // the fast start reached the main title
};

// What the fast start does once it reaches the main title after a reload.
enum ReloadAction : int {
  kReloadBuildList = 0,
  kReloadPlayRow = 1,
  kReloadRipRow = 2,
};

// The DVD domain in which titles play, and the one of a stopped disc.
inline constexpr int kDvdDomainTitle = 4;
inline constexpr int kDvdDomainStop = 5;
