#include "platform/sound/sdl_sound_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/sound/null_sound_output.h"

namespace {

using sound::NullSoundOutput;
using sound::SdlSoundOutput;
using sound::SoundOutput;

// SDL's sound set-up happens once per process, so each case runs in a
// process of its own: the parent never touches SDL. SDL's dummy driver
// stands in for a device: it takes the queue like a sound card and makes
// no noise.
class SdlSoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs `check` in a child with the given driver; its complaints come back as
// the child's output and a non-zero exit.
template <class Check>
void InChild(const char* driver, Check check) {
  EXPECT_EXIT(
      {
        unsetenv("VELK_SOUND");
        setenv("SDL_AUDIODRIVER", driver, 1);
        const std::string problems = check();
        std::cerr << problems;
        std::_Exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlSoundOutputTest, ADeviceIsOpenedForTheFormatAndNeverQueuesMuchAhead) {
  InChild("dummy", [] {
    std::string problems;
    if (!SdlSoundOutput::Available()) return std::string("the dummy driver offers no device\n");
    std::unique_ptr<SoundOutput> output = SoundOutput::Open();
    if (!dynamic_cast<SdlSoundOutput*>(output.get())) return std::string("Open did not give the device\n");
    output->SetVolume(-2000);
    // Ten seconds offered at once in 20 ms blocks: only about half a second
    // is taken, the rest is dropped instead of building a delay.
    const int rate = 48000, frames = rate / 50;
    std::vector<std::int16_t> block(std::size_t(frames) * 2, 1000);
    for (int i = 0; i < 500; ++i) output->Play(block.data(), frames, 2, rate);
    const long long taken = output->FramesPlayed();
    if (taken < rate / 2) problems += "less than half a second was taken: " + std::to_string(taken) + "\n";
    if (taken >= 2 * rate) problems += "the queue grew without bound: " + std::to_string(taken) + "\n";
    // Clear empties the queue: the next block goes in again.
    output->Clear();
    output->Play(block.data(), frames, 2, rate);
    if (output->FramesPlayed() != taken + frames) problems += "a block after Clear was not taken\n";
    // Another format reopens the device.
    std::vector<std::int16_t> mono(441, -1000);
    output->Play(mono.data(), 441, 1, 22050);
    if (output->FramesPlayed() != taken + frames + 441) problems += "a mono block after stereo was not taken\n";
    // Nonsense is refused without touching the device.
    output->Play(nullptr, 10, 2, rate);
    output->Play(block.data(), 10, 0, rate);
    output->Play(block.data(), 10, 2, 0);
    if (output->FramesPlayed() != taken + frames + 441) problems += "a block without samples or format counted\n";
    output.reset();  // closes the device
    return problems;
  });
}

TEST_F(SdlSoundOutputTest, AMachineWithoutSoundGetsTheSink) {
  InChild("no-such-driver", [] {
    std::string problems;
    if (SdlSoundOutput::Available()) problems += "a driver SDL does not have offered a device\n";
    std::unique_ptr<SoundOutput> output = SoundOutput::Open();
    if (!dynamic_cast<NullSoundOutput*>(output.get())) problems += "Open did not give the sink\n";
    std::vector<std::int16_t> block(200, 1);
    output->Play(block.data(), 100, 2, 48000);
    output->Clear();
    if (output->FramesPlayed() != 100) problems += "the sink did not count\n";
    return problems;
  });
}

}  // namespace
