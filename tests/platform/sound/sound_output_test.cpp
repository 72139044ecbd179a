/*
 * Checks how SoundOutput::Open chooses what to play to. A maker installed by a ScopedOutputMaker
 * wins while its guard lives; guards nest, and each one puts back the maker it replaced. A maker
 * that returns null still leaves Open returning the NullSoundOutput sink, and VELK_SOUND=null
 * gives the sink before SDL is asked. The sink counts the frames it is given.
 */
#include "platform/sound/sound_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sound/null_sound_output.h"

namespace {

using sound::NullSoundOutput;
using sound::ScopedOutputMaker;
using sound::SoundOutput;

// A sink that says who made it.
class TaggedOutput final : public SoundOutput {
 public:
  explicit TaggedOutput(int tag) : tag(tag) {}
  void Play(const std::int16_t*, int frames, int, int) override { played_ += frames; }
  void Clear() override {}
  int tag;
};

// Gives -1 for null, for the sink and for anything else that no TaggedOutput made.
int TagOf(const std::unique_ptr<SoundOutput>& output) {
  auto* tagged = dynamic_cast<TaggedOutput*>(output.get());
  return tagged ? tagged->tag : -1;
}

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // previous_ stays empty when the variable was unset, so the destructor unsets it again instead
    // of setting it to an empty string.
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (previous_) setenv(name_, previous_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(SoundOutputTest, AnInstalledMakerWinsUntilItsGuardGoes) {
  {
    ScopedOutputMaker outer([] { return std::make_unique<TaggedOutput>(1); });
    EXPECT_EQ(TagOf(SoundOutput::Open()), 1);
    {
      ScopedOutputMaker inner([] { return std::make_unique<TaggedOutput>(2); });
      EXPECT_EQ(TagOf(SoundOutput::Open()), 2);
    }
    EXPECT_EQ(TagOf(SoundOutput::Open()), 1) << "the guard puts the one before back";
    // Installed after the outer guard, so it is the innermost maker until the block ends.
    ScopedOutputMaker failing([] { return std::unique_ptr<SoundOutput>(); });
    auto fallback = SoundOutput::Open();
    ASSERT_NE(fallback, nullptr) << "a maker that makes nothing still leaves something to play to";
    EXPECT_NE(dynamic_cast<NullSoundOutput*>(fallback.get()), nullptr);
  }
  // With every guard gone, this keeps Open from reaching a real device, so only the sink can come
  // back.
  ScopedEnvironment silent("VELK_SOUND", "null");
  EXPECT_EQ(TagOf(SoundOutput::Open()), -1) << "no maker is left installed";
}

TEST(SoundOutputTest, TheNullChoiceGivesTheSinkWithoutAskingSdl) {
  ScopedEnvironment silent("VELK_SOUND", "null");
  // A driver SDL does not know would fail its set-up; it is never reached.
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  auto output = SoundOutput::Open();
  ASSERT_NE(output, nullptr);
  EXPECT_NE(dynamic_cast<NullSoundOutput*>(output.get()), nullptr);
}

TEST(SoundOutputTest, TheSinkCountsFramesAndIgnoresNonsense) {
  NullSoundOutput sink;
  const std::int16_t block[8] = {};
  sink.Play(block, 4, 2, 48000);
  // Zero and negative counts add nothing, and Clear keeps the count: 4 + 2 makes 6.
  sink.Play(block, 0, 2, 48000);
  sink.Play(block, -3, 2, 48000);
  sink.Clear();
  sink.Play(block, 2, 2, 48000);
  EXPECT_EQ(sink.FramesPlayed(), 6);
}

}  // namespace
