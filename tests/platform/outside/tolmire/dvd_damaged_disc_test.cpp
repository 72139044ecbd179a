// Discs that cannot be played whole: no graph, or the DVD error path and a
// clean close, never a crash or a hang.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <random>

#include "platform/com/unknown.h"
#include "ripper/virtual_clock.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/platform/outside/tolmire/picture_driven_clock.h"
#include "tests/support/damaged_media.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dvd_test::GraphUnderTest;

// Replaces a linked VOB of a fixture copy by a real file made from it.
std::vector<char> ReadVob(const fs::path& disc, const std::string& name) {
  std::ifstream in(fs::canonical(disc / "VIDEO_TS" / name), std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
void WriteVob(const fs::path& disc, const std::string& name, const std::vector<char>& bytes) {
  fs::remove(disc / "VIDEO_TS" / name);
  std::ofstream out(disc / "VIDEO_TS" / name, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

class DvdDamagedDiscTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_)); }
  // Plays `title` of the damaged copy until the graph reports a DVD error;
  // then the graph stops and closes as the core does after its error box.
  void ExpectErrorThenCleanClose(ULONG title, LONG_PTR error) {
    const long objects = CUnknown::LiveObjects();
    {
      GraphUnderTest graph(disc_);
      ASSERT_TRUE(graph.Opened());
      graph.Deliver();
      graph.dvd->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
      ASSERT_EQ(S_OK, graph.control->Run());
      // The command may fail at once or later while reading: either way the error comes.
      graph.dvd->PlayTitle(title, DVD_CMD_FLAG_Block);
      EXPECT_TRUE(graph.WaitForEvent(EC_DVD_ERROR, error)) << "no DVD error for title " << title;
      EXPECT_EQ(S_OK, graph.control->Stop());
    }
    EXPECT_EQ(objects, CUnknown::LiveObjects());
  }
  TempFolder temp_;
  fs::path disc_ = temp_.Path() / "disc";
};

TEST_F(DvdDamagedDiscTest, NoReadableVideoManagerMeansNoGraph) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"missing VIDEO_TS.IFO and its backup",
       [&] {
         fs::remove(disc_ / "VIDEO_TS" / "VIDEO_TS.IFO");
         fs::remove(disc_ / "VIDEO_TS" / "VIDEO_TS.BUP");
       }},
      {"garbage in both",
       [&] {
         std::mt19937 random(7);
         for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
           std::ofstream out(disc_ / "VIDEO_TS" / name, std::ios::binary | std::ios::trunc);
           for (int i = 0; i < 14336; ++i) out.put(char(random()));
         }
       }},
      {"an empty folder", [&] { fs::remove_all(disc_ / "VIDEO_TS"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(disc_);
    ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_));
    c.damage();
    EXPECT_EQ(0, fpCreateDVDGraph(disc_.c_str()));
    EXPECT_EQ(nullptr, gpIMCptr);
    EXPECT_EQ(nullptr, gpIDvdC2ptr);
  }
  EXPECT_EQ(0, fpCreateDVDGraph(nullptr));
}

TEST_F(DvdDamagedDiscTest, AMissingTitleSetGivesTheErrorWhenItsTitlePlays) {
  fs::remove(disc_ / "VIDEO_TS" / "VTS_02_0.IFO");
  fs::remove(disc_ / "VIDEO_TS" / "VTS_02_0.BUP");
  ExpectErrorThenCleanClose(dvd_fixture::kSoundTitle, DVD_ERROR_Unexpected);
}

TEST_F(DvdDamagedDiscTest, ATruncatedVobEndsInTheErrorPath) {
  std::vector<char> vob = ReadVob(disc_, "VTS_02_1.VOB");
  vob.resize(vob.size() / 40);  // a few seconds of the title
  WriteVob(disc_, "VTS_02_1.VOB", vob);
  ExpectErrorThenCleanClose(dvd_fixture::kSoundTitle, DVD_ERROR_Unexpected);
}

TEST_F(DvdDamagedDiscTest, AVobOfGarbageEndsInTheErrorPath) {
  std::vector<char> vob = ReadVob(disc_, "VTS_03_1.VOB");
  std::mt19937 random(11);
  for (char& c : vob) c = char(random());
  WriteVob(disc_, "VTS_03_1.VOB", vob);
  ExpectErrorThenCleanClose(dvd_fixture::kShortTitle, DVD_ERROR_Unexpected);
}

TEST_F(DvdDamagedDiscTest, AnEncryptedDiscWithoutKeysGivesTheCopyProtectionError) {
  ASSERT_TRUE(DamageDvdFile(disc_, "VTS_03_1.VOB", DvdFileDamage::kScrambled));
  ExpectErrorThenCleanClose(dvd_fixture::kShortTitle, DVD_ERROR_CopyProtectFail);
}

// Bits flipped in a VOB, as a scratch leaves them. A flipped VOBU end
// address in a NAV packet made libdvdnav's read-ahead ask for hundreds of
// GiB and write through the null it got, on the reading thread; read block
// by block, the title plays on and ends in the error where the damage
// stops it. The title is taken as a rip takes it: on the virtual clock, as fast as
// it decodes.
TEST_F(DvdDamagedDiscTest, AVobWithFlippedBitsPlaysOnOrEndsInTheErrorPath) {
  struct Case {
    const char* what;
    DvdFileDamage damage;
    unsigned seed;
  } cases[] = {
      // Twenty seconds in: past what opening the disc reads of it.
      {"the 40th VOBU's end address", DvdFileDamage::kFlippedVobuEnd, 40},
      {"the 80th VOBU's end address", DvdFileDamage::kFlippedVobuEnd, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(disc_);
    ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_));
    ASSERT_TRUE(DamageDvdFile(disc_, "VTS_02_1.VOB", c.damage, c.seed));
    const long objects = CUnknown::LiveObjects();
    {
      GraphUnderTest graph(disc_);
      ASSERT_TRUE(graph.Opened());
      DECODER_CONTROL control{};
      control.value[DECODER_CONTROL::kModeIndex] = DECODER_CONTROL::kModeRipping;
      graph.Deliver(&control);
      dvd_test::Recorder::Instance().soundAnswer = 1;
      ComPtr<CVirtualClock> clock(new CVirtualClock());
      ASSERT_EQ(S_OK, graph.filter->SetSyncSource(clock.Get()));
      ASSERT_TRUE(graph.PlayTitle(dvd_fixture::kSoundTitle));
      std::optional<dvd_test::PictureDrivenClock> driven(std::in_place, *clock);
      // The end of the title: the error (or, were it missed, the disc going on past it).
      const bool ended = graph.WaitFor(
          [&] { return graph.HasEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected) || graph.Domain() != DVD_DOMAIN_Title; },
          std::chrono::seconds(240));
      driven.reset();
      EXPECT_TRUE(ended);
      EXPECT_TRUE(graph.HasEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected));
      // Well past the damage before anything ended.
      EXPECT_GT(dvd_test::Recorder::Instance().LastSecond(), 30 * 10'000'000LL);
      EXPECT_EQ(S_OK, graph.control->Stop());
    }
    EXPECT_EQ(objects, CUnknown::LiveObjects());
  }
}

}  // namespace
