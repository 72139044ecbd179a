/*
 * Tests the process-wide FrameDelivery registration, through which decoded pictures and sound
 * reach a picture callback and a sound callback. Each block is copied into the matching work
 * buffer the caller registered, and the callback's return value comes back from Picture or Sound.
 * Picture and sound blocks larger than the slots are refused without calling back. Registering all
 * nulls clears the registration: clearing waits for a callback in flight, and a callback may clear
 * the registration itself.
 */
#include "platform/outside/tolmire/frame_delivery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using tolmire::FrameDelivery;

// These are shared with the callbacks and reset in SetUp. g_running counts callbacks that have
// started but not yet returned.
std::atomic<int> g_pictures{0}, g_sounds{0}, g_running{0};
std::atomic<bool> g_hold{false};
std::atomic<char*> g_lastData{nullptr};
std::atomic<std::int64_t> g_lastSecond{0};

// Spins while g_hold is set so a test can keep one callback in flight. It returns 1 so the test
// can see Picture hand back the callback's result.
int CountPicture(int, int, std::int64_t, std::int64_t second, char* data) {
  ++g_running;
  g_lastData = data;
  g_lastSecond = second;
  while (g_hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++g_pictures;
  --g_running;
  return 1;
}

// Returns -1 so the test can see that Sound passes the callback's result back unchanged.
int CountSound(int, int, int, std::int64_t, char* data) {
  g_lastData = data;
  ++g_sounds;
  return -1;
}

// Clears the registration from inside a callback: it must not wait for itself.
int ClearFromInside(int, int, std::int64_t, std::int64_t, char*) {
  return FrameDelivery::Instance().Register(nullptr, nullptr, nullptr, nullptr, nullptr);
}

class FrameDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pictures = g_sounds = g_running = 0;
    g_hold = false;
  }
  // Clearing here keeps the singleton's registration from leaking into the next test.
  void TearDown() override { FrameDelivery::Instance().Register(nullptr, nullptr, nullptr, nullptr, nullptr); }
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(352 * 288 * 3 / 2, 7);
};

TEST_F(FrameDeliveryTest, HandsPicturesAndSoundThroughTheCallersWorkBuffers) {
  std::vector<char> work1(1 << 20), work2(1 << 20);
  DECODER_CONTROL control{};
  control.value[DECODER_CONTROL::kModeIndex] = DECODER_CONTROL::kModeRipping;
  ASSERT_NE(0, FrameDelivery::Instance().Register(CountPicture, CountSound, work1.data(), work2.data(), &control));
  EXPECT_EQ(1, FrameDelivery::Instance().Picture(352, 288, 5, 9, picture_.data()).value_or(0));
  EXPECT_EQ(work1.data(), g_lastData.load());
  // A 352 x 288 picture is 152 064 bytes. Finding the filler value 7 in the last one shows the
  // whole picture was copied into work1.
  EXPECT_EQ(7, work1[352 * 288 * 3 / 2 - 1]);
  const std::vector<std::int16_t> pcm(2 * 1000, 3);
  EXPECT_EQ(-1, FrameDelivery::Instance().Sound(2, 48000, 1000, 9, reinterpret_cast<const std::uint8_t*>(pcm.data())).value_or(0));
  EXPECT_EQ(work2.data(), g_lastData.load());
  EXPECT_EQ(DECODER_CONTROL::kModeRipping, FrameDelivery::Instance().Mode());
}

TEST_F(FrameDeliveryTest, NeverHandsOnAPictureOrSoundBlockLargerThanTheRippersSlots) {
  ASSERT_NE(0, FrameDelivery::Instance().Register(CountPicture, CountSound, nullptr, nullptr, nullptr));
  std::vector<std::uint8_t> big(1280 * 720 * 3 / 2);
  // At 1 382 400 bytes, this picture is refused: Picture returns no value, and g_pictures stays 0.
  EXPECT_FALSE(FrameDelivery::Instance().Picture(1280, 720, 0, 1, big.data()));
  std::vector<std::uint8_t> sound(64 * 1024 + 4);
  // With the 16-bit stereo samples used above, 16385 frames are 65 540 bytes, just over 64 KiB,
  // while 16384 frames fill exactly 65 536 bytes and are delivered.
  EXPECT_FALSE(FrameDelivery::Instance().Sound(2, 48000, 16385, 1, sound.data()));
  EXPECT_TRUE(FrameDelivery::Instance().Sound(2, 48000, 16384, 1, sound.data()));
  EXPECT_EQ(0, g_pictures.load());
  EXPECT_EQ(1, g_sounds.load());
}

TEST_F(FrameDeliveryTest, ClearingWaitsForTheCallbackInFlightAndNoneStartsAfterIt) {
  ASSERT_NE(0, FrameDelivery::Instance().Register(CountPicture, CountSound, nullptr, nullptr, nullptr));
  g_hold = true;
  std::thread delivery([&] { FrameDelivery::Instance().Picture(352, 288, 0, 1, picture_.data()); });
  while (g_running == 0) std::this_thread::yield();
  std::atomic<bool> cleared{false};
  std::thread clearing([&] {
    FrameDelivery::Instance().Register(nullptr, nullptr, nullptr, nullptr, nullptr);
    cleared = true;
  });
  // Gives the clearing thread 50 ms. It must still be blocked behind the held callback when that
  // time is up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(cleared) << "the clearing call returned while a callback still ran";
  g_hold = false;
  clearing.join();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(0, g_running.load());
  delivery.join();
  // Once cleared, Picture calls nothing and returns no value, so only the first picture is ever
  // counted.
  EXPECT_FALSE(FrameDelivery::Instance().Picture(352, 288, 0, 2, picture_.data()));
  EXPECT_EQ(1, g_pictures.load());
}

TEST_F(FrameDeliveryTest, ACallbackMayClearTheRegistrationItself) {
  ASSERT_NE(0, FrameDelivery::Instance().Register(ClearFromInside, nullptr, nullptr, nullptr, nullptr));
  // Picture hands back what the inner Register call returned. The test expects 1 there, with no
  // deadlock.
  EXPECT_EQ(1, FrameDelivery::Instance().Picture(352, 288, 0, 1, picture_.data()).value_or(0));
  EXPECT_FALSE(FrameDelivery::Instance().Registered());
}

}  // namespace
