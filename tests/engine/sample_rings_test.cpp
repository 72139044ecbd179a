/*
 * Tests the global sample rings that the renderer callbacks OnRendererVideoFrame and
 * OnRendererAudioSamples fill. It covers which start times the time filter keeps, which unusable
 * samples are refused quietly and which set SampleRingFault, how video slots grow for large
 * pictures, and how a large sound block is cut into slots with their own starts. The fixture sets
 * the global source formats and then allocates and resets the rings; teardown raises FeedStopFlag
 * before resetting again. Streaming threads show that the sixth waiting picture holds the callback
 * until the test pops an entry, and that the stop flag releases it.
 */
#include "engine/sample_rings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/conversion_flags.h"
#include "engine/source_formats.h"
#include "platform/com/reference_time.h"

namespace {

// One and a half bytes per pixel: 16 * 16 * 3 / 2 = 384 bytes, the exact size of one picture of
// the fixture's video format.
constexpr int kWidth = 16, kHeight = 16;
constexpr int kPictureBytes = kWidth * kHeight * 3 / 2;
// Start and stop times below are in kUnitsPerSecond units: each picture stops kSecond / 25 after
// it starts, and each sound block kSecond / 10 after.
constexpr int64_t kSecond = kUnitsPerSecond;

// The pattern depends on both position and seed, so memcmp can tell two payloads apart; the byte
// wraps, and seed 1 gives 1, 8, 15, and so on.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Returns the callback's own result; the default size is exactly one picture, and other sizes test
// refusal and slot growth.
int PushPicture(int64_t start, uint8_t seed = 1, size_t size = kPictureBytes) {
  const std::vector<uint8_t> picture = Bytes(size, seed);
  return OnRendererVideoFrame(static_cast<int>(size), picture.data(), start, start + kSecond / 25);
}

int PushBlock(int64_t start, size_t size = 4096, uint8_t seed = 1) {
  const std::vector<uint8_t> block = Bytes(size, seed);
  return OnRendererAudioSamples(static_cast<int>(size), block.data(), start, start + kSecond / 10);
}

// Pops every entry and returns their start times in ring order, leaving the ring empty.
std::vector<int64_t> DrainStarts(SampleRing& ring) {
  std::vector<int64_t> starts;
  RingEntry entry;
  while (ring.PeekHead(entry)) {
    starts.push_back(entry.startTime);
    ring.PopHead();
  }
  return starts;
}

class SampleRingsTest : public ::testing::Test {
 protected:
  // Both formats are set before the rings are allocated, so every test starts from a 16x16 picture
  // and 16-bit stereo at 44100 Hz; tests that need another format change it before they push.
  void SetUp() override {
    SourceVideoFormat = SOURCE_VIDEO_FORMAT{};
    SourceVideoFormat.width = kWidth;
    SourceVideoFormat.height = kHeight;
    SourceAudioFormat = SOURCE_AUDIO_FORMAT{};
    SourceAudioFormat.channels = 2;
    SourceAudioFormat.samplesPerSecond = 44100;
    SourceAudioFormat.bitsPerSample = 16;
    ASSERT_TRUE(AllocSampleRings());
    ResetSampleRings();
  }
  void TearDown() override {
    FeedStopFlag = 1;  // releases any callback a failed test left waiting
    // Reset clears the entries, the fault and the time filter, so no test sees what an earlier one
    // left.
    ResetSampleRings();
  }
};

// ---- which samples the time filter lets in ------------------------------------

struct StartCase {
  const char* name;
  std::vector<int64_t> starts;
  std::vector<int64_t> stored;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class SampleRingsStartTest : public SampleRingsTest, public ::testing::WithParamInterface<StartCase> {};

// Each start goes to both rings, and both must keep the same subset: a sample is kept only if it
// starts after the last kept one, and the first is accepted at 0. For {10, 4, 11}, 4 comes after
// 10 and is dropped, leaving {10, 11}.
TEST_P(SampleRingsStartTest, BothRingsKeepOnlyLaterStarts) {
  for (int64_t start : GetParam().starts) {
    PushPicture(start);
    PushBlock(start);
  }
  EXPECT_EQ(DrainStarts(VideoRing), GetParam().stored);
  EXPECT_EQ(DrainStarts(AudioRing), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SampleRingsStartTest,
    ::testing::Values(StartCase{"first_sample_at_zero_is_kept", {0, 1, 2}, {0, 1, 2}},
                      StartCase{"repeated_start_dropped", {5, 5, 6}, {5, 6}},
                      StartCase{"late_sample_dropped", {10, 4, 11}, {10, 11}},
                      StartCase{"negative_preroll_dropped", {-400000, 0}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// After a reset the count and the last stop time are 0 and FirstVideoStart is -1, so a picture at
// 0 counts as a first sample again rather than a repeat.
TEST_F(SampleRingsTest, ResetAcceptsTimeZeroAgainAndForgetsEntries) {
  PushPicture(0);
  PushPicture(kSecond);
  ResetSampleRings();
  EXPECT_EQ(VideoRing.Count(), 0);
  EXPECT_EQ(LastVideoStopTime(), 0);
  EXPECT_EQ(FirstVideoStart.load(), -1);
  PushPicture(0);
  EXPECT_EQ(DrainStarts(VideoRing), std::vector<int64_t>{0});
}

// The stored entry carries the format's size, the exact bytes and a 32-byte-aligned data pointer,
// and the stop time 400007 becomes the last video stop time.
TEST_F(SampleRingsTest, StoredPictureKeepsItsBytesFormatAndStopTime) {
  const std::vector<uint8_t> picture = Bytes(kPictureBytes, 42);
  OnRendererVideoFrame(kPictureBytes, picture.data(), 7, 400007);
  RingEntry entry;
  ASSERT_TRUE(VideoRing.PeekHead(entry));
  EXPECT_EQ(entry.width, kWidth);
  EXPECT_EQ(entry.height, kHeight);
  EXPECT_EQ(entry.size, kPictureBytes);
  EXPECT_EQ(std::memcmp(entry.data, picture.data(), picture.size()), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.data) % 32, 0u);
  EXPECT_EQ(LastVideoStopTime(), 400007);
}

// ---- refused input -------------------------------------------------------------

TEST_F(SampleRingsTest, UnusableSamplesAreRefusedWithoutFailingTheJob) {
  // Each refused call still returns 1 and leaves the fault at kRingFaultNone. The refused cases
  // are a negative or zero size, a null pointer, one byte short of a picture, and 6 bytes of audio
  // when a 16-bit stereo frame is 4 bytes.
  const std::vector<uint8_t> bytes = Bytes(kPictureBytes, 3);
  EXPECT_EQ(OnRendererVideoFrame(-5, bytes.data(), 1, 2), 1);
  EXPECT_EQ(OnRendererVideoFrame(0, bytes.data(), 2, 3), 1);
  EXPECT_EQ(OnRendererVideoFrame(kPictureBytes, nullptr, 3, 4), 1);
  EXPECT_EQ(OnRendererVideoFrame(kPictureBytes - 1, bytes.data(), 4, 5), 1);  // short of one picture
  EXPECT_EQ(OnRendererAudioSamples(-4, bytes.data(), 1, 2), 1);
  EXPECT_EQ(OnRendererAudioSamples(6, bytes.data(), 2, 3), 1);  // one and a half stereo frames
  EXPECT_EQ(OnRendererAudioSamples(8, nullptr, 3, 4), 1);
  EXPECT_EQ(VideoRing.Count(), 0);
  EXPECT_EQ(AudioRing.Count(), 0);
  EXPECT_EQ(SampleRingFault.load(), kRingFaultNone);
  // A refused sample does not move the time filter on.
  PushPicture(1);
  // One stored entry means the refused samples at starts 1 to 4 did not move the filter past 1.
  EXPECT_EQ(VideoRing.Count(), 1);
}

TEST_F(SampleRingsTest, PictureLargerThanItsFormatIsRefusedAndFailsTheJob) {
  // A picture 64 bytes larger than a slot is stored nowhere and sets kRingFaultVideoTooLarge; the
  // fault text must contain the refused size, and a reset clears the fault.
  const size_t slot = VideoRing.SlotBytes();
  PushPicture(0, 1, slot + 64);
  EXPECT_EQ(VideoRing.Count(), 0);
  EXPECT_EQ(SampleRingFault.load(), kRingFaultVideoTooLarge);
  EXPECT_NE(SampleRingFaultText().find(std::to_string(slot + 64)), std::string::npos) << SampleRingFaultText();
  ResetSampleRings();
  EXPECT_EQ(SampleRingFault.load(), kRingFaultNone);
}

// A 4K picture is 3840 * 2160 * 3 / 2 = 12,441,600 bytes. The ring must grow its slots to hold it
// and keep at least kMinimumVideoSlots slots, without going over the slot bytes times capacity it
// had before. Both pictures must come back intact and in order.
TEST_F(SampleRingsTest, FourKPicturesGrowTheSlotsAndKeepTheStoreSize) {
  SourceVideoFormat.width = 3840;
  SourceVideoFormat.height = 2160;
  const size_t picture = size_t(3840) * 2160 * 3 / 2;
  const size_t budget = VideoRing.SlotBytes() * static_cast<size_t>(VideoRing.Capacity());
  const std::vector<uint8_t> first = Bytes(picture, 9), second = Bytes(picture, 11);
  OnRendererVideoFrame(static_cast<int>(picture), first.data(), 0, 1);
  OnRendererVideoFrame(static_cast<int>(picture), second.data(), 1, 2);
  EXPECT_EQ(SampleRingFault.load(), kRingFaultNone) << SampleRingFaultText();
  EXPECT_GE(VideoRing.SlotBytes(), picture);
  EXPECT_GE(VideoRing.Capacity(), kMinimumVideoSlots);
  EXPECT_LE(VideoRing.SlotBytes() * static_cast<size_t>(VideoRing.Capacity()), budget);
  RingEntry entry;
  ASSERT_TRUE(VideoRing.PeekHead(entry));
  EXPECT_EQ(std::memcmp(entry.data, first.data(), picture), 0);
  VideoRing.PopHead();
  ASSERT_TRUE(VideoRing.PeekHead(entry));
  EXPECT_EQ(std::memcmp(entry.data, second.data(), picture), 0);
}

// 192000 bytes cut at 65536-byte slots give 65536, 65536 and 60928 bytes. Each slot's start moves
// on by its frames at the format's rate.
TEST_F(SampleRingsTest, LargeSoundBlockIsCutIntoSlotsWithTheirOwnStarts) {
  // 48000 stereo frames: one second, almost three slots.
  const size_t size = 48000 * 4;
  SourceAudioFormat.samplesPerSecond = 48000;
  const std::vector<uint8_t> block = Bytes(size, 5);
  std::vector<uint8_t> joined;
  std::vector<int64_t> starts;
  // The reader pops each piece while the callback is still storing the block, and stops once it
  // has seen every byte.
  std::thread reader([&] {
    size_t seen = 0;
    RingEntry entry;
    while (seen < size) {
      if (!AudioRing.PeekHead(entry)) continue;
      starts.push_back(entry.startTime);
      joined.insert(joined.end(), entry.data, entry.data + entry.size);
      seen += static_cast<size_t>(entry.size);
      AudioRing.PopHead();
    }
  });
  OnRendererAudioSamples(static_cast<int>(size), block.data(), kSecond, 2 * kSecond);
  reader.join();
  EXPECT_EQ(joined, block);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0], kSecond);
  // 65536 bytes are 16384 frames: 0.341333 s at 48 kHz.
  EXPECT_EQ(starts[1], kSecond + int64_t(16384) * kSecond / 48000);
  EXPECT_EQ(SampleRingFault.load(), kRingFaultNone);
  // The block's own stop time, not a piece's, becomes the last audio stop time.
  EXPECT_EQ(LastAudioStopTime(), 2 * kSecond);
}

// With 0 channels the block cannot be cut at frame boundaries, so a block 4 bytes over one slot is
// refused whole and fails the job with kRingFaultAudioTooLarge.
TEST_F(SampleRingsTest, LargeSoundBlockOfUnknownFormatFailsTheJob) {
  SourceAudioFormat.channels = 0;
  PushBlock(0, kAudioSlotBytes + 4);
  EXPECT_EQ(AudioRing.Count(), 0);
  EXPECT_EQ(SampleRingFault.load(), kRingFaultAudioTooLarge);
}

// ---- back-pressure and the stop -------------------------------------------------

TEST_F(SampleRingsTest, StopFlagMakesCallbacksStoreNothing) {
  // With the flag raised, each callback returns without storing anything in either ring.
  FeedStopFlag = 1;
  PushPicture(1);
  PushBlock(1);
  EXPECT_EQ(VideoRing.Count(), 0);
  EXPECT_EQ(AudioRing.Count(), 0);
}

// A streaming thread that pushes pictures 1..count and tells when it is back.
class Streamer {
 public:
  // Pictures start at kSecond / 25 and step by that, so each passes the time filter; done_ turns
  // true only once the last push has returned.
  explicit Streamer(int count)
      : thread_([this, count] {
          for (int i = 1; i <= count; ++i) PushPicture(i * kSecond / 25);
          done_ = true;
        }) {}
  // Destroying a Streamer joins its thread, so the test waits there until every push has returned.
  ~Streamer() { thread_.join(); }
  bool Done() const { return done_; }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Spins with no timeout: a test whose ring never reaches the count hangs here.
void WaitForCount(const SampleRing& ring, int count) {
  while (ring.Count() < count) std::this_thread::yield();
}

// Six pictures are stored and the seventh callback blocks; the 50 ms sleep gives it time to finish
// if it were going to. One pop lets the seventh in and the ring is back at six, and a second pop
// leaves five for the drain.
TEST_F(SampleRingsTest, SixthWaitingPictureHoldsTheStreamUntilOneIsTaken) {
  auto streamer = std::make_unique<Streamer>(7);
  WaitForCount(VideoRing, 6);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(streamer->Done());
  EXPECT_EQ(VideoRing.Count(), 6);
  VideoRing.PopHead();  // room for the seventh, which then waits in turn
  WaitForCount(VideoRing, 6);
  VideoRing.PopHead();
  streamer.reset();
  EXPECT_EQ(DrainStarts(VideoRing).size(), 5u);
}

// Twenty pictures are queued behind six stored ones; once the flag is raised, the blocked callback
// and all later ones return without storing, so the join ends with six entries.
TEST_F(SampleRingsTest, StopReleasesAWaitingStream) {
  auto streamer = std::make_unique<Streamer>(20);
  WaitForCount(VideoRing, 6);
  FeedStopFlag = 1;
  streamer.reset();  // joins: every later callback returns at once
  EXPECT_EQ(VideoRing.Count(), 6);
}

}  // namespace
