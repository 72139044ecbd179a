/*
 * Builds sample buffers by hand at 48 kHz, sine tones with stretches of faint seeded noise before,
 * between or after them, and checks that ToneOfSamples finds the tone's frequency within one
 * percent, reports a sped-up tone as a higher pitch, and returns 0 for silence, an empty buffer or
 * a zero rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/ripper/rip_real_disc_fixture.h"

namespace {

constexpr int kRate = 48000;

void AddTone(std::vector<double>& samples, double hz, double seconds) {
  const std::size_t count = std::size_t(seconds * kRate);
  // The amplitude of 8000 stands far above the noise's range of -20 to 20, and the count
  // truncates, so 2.0 s gives 96000 samples.
  for (std::size_t i = 0; i < count; ++i) samples.push_back(8000 * std::sin(2 * M_PI * hz * double(i) / kRate));
}

// What a lossy codec makes of filled-in silence: faint noise around zero.
void AddFaintNoise(std::vector<double>& samples, double seconds) {
  // A fixed seed draws the same noise on every run, and rand() % 41 - 20 yields whole values from
  // -20 to 20.
  std::srand(7);
  const std::size_t count = std::size_t(seconds * kRate);
  for (std::size_t i = 0; i < count; ++i) samples.push_back(std::rand() % 41 - 20);
}

TEST(ToneOfSamples, FindsThePitchWhateverSilenceSurroundsIt) {
  struct Case {
    const char* name;
    double silenceBefore, silenceAmid, silenceAfter;
  } cases[] = {
      {"the tone alone", 0, 0, 0},
      {"silence filled in amid the tone", 0, 1.0, 0},
      {"silence at both ends", 0.4, 0, 0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (double hz : {440.0, 880.0}) {
      std::vector<double> samples;
      AddFaintNoise(samples, c.silenceBefore);
      AddTone(samples, hz, 2.0);
      AddFaintNoise(samples, c.silenceAmid);
      AddTone(samples, hz, 2.0);
      AddFaintNoise(samples, c.silenceAfter);
      EXPECT_NEAR(ToneOfSamples(samples, kRate), hz, hz / 100);
    }
  }
}

TEST(ToneOfSamples, ASpedUpToneShowsAsAHigherOne) {
  std::vector<double> samples;
  // 880 Hz raised by the ratio 25 / 23.976 comes to about 917.6 Hz, which the 5 Hz tolerance must
  // bracket.
  AddTone(samples, 880.0 * 25 / 23.976, 3.0);
  EXPECT_NEAR(ToneOfSamples(samples, kRate), 917.6, 5.0);
}

TEST(ToneOfSamples, SilenceOrNothingHasNoTone) {
  const std::vector<double> silence(kRate, 0.0);
  EXPECT_EQ(ToneOfSamples(silence, kRate), 0);
  EXPECT_EQ(ToneOfSamples({}, kRate), 0);
  // A zero rate gives 0 even for samples that are not silent.
  EXPECT_EQ(ToneOfSamples({1, -1, 1}, 0), 0);
}

}  // namespace
