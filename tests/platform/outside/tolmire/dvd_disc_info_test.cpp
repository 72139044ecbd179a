/*
 * Checks what DvdDiscInfo reads from a disc folder without building a graph: the fixture's titles
 * with their lengths, chapters, video and audio attributes and stream numbers. It also checks that
 * Open accepts the folder holding VIDEO_TS or VIDEO_TS itself, that paths holding no readable disc
 * are refused with a message, and that HMSF time codes convert to and from 100 ns times at a given
 * frame rate.
 */
#include "platform/outside/tolmire/dvd_disc_info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/dvd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using tolmire::DvdDiscInfo;

TEST(DvdDiscInfoTest, ListsTheFixturesTitlesWithTheirLengthsChaptersAndStreams) {
  std::string error;
  const auto disc = DvdDiscInfo::Open(dvd_fixture::Folder(), error);
  ASSERT_TRUE(disc) << error;
  ASSERT_EQ(dvd_fixture::kTitles, disc->Titles());
  EXPECT_EQ(1, disc->Volumes());
  EXPECT_TRUE(disc->HasFirstPlay());

  struct Expected {
    // aspectX is the horizontal part of the title set's declared aspect ratio, 4 for 4:3 and 16
    // for 16:9; the main title has no audio streams.
    int title, seconds, chapters, aspectX, audioStreams;
  } expected[] = {{dvd_fixture::kMainTitle, dvd_fixture::kMainSeconds, dvd_fixture::kMainChapters, 4, 0},
                  {dvd_fixture::kSoundTitle, dvd_fixture::kSoundSeconds, dvd_fixture::kSoundChapters, 4, 2},
                  {dvd_fixture::kShortTitle, dvd_fixture::kShortSeconds, 1, 16, 2}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.title);
    const tolmire::DvdTitleInfo* title = disc->Title(e.title);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->readable);
    EXPECT_EQ(e.seconds, HmsfSeconds(title->length));
    // length100ns is in 100 ns units, so dividing by 1e7 gives seconds; the tolerance allows for a
    // fractional second that HmsfSeconds leaves out.
    EXPECT_NEAR(double(e.seconds), title->length100ns / 1e7, 0.05);
    EXPECT_EQ(DVD_TC_FLAG_25fps, title->timeCodeFlags);
    EXPECT_EQ(e.chapters, title->chapters);
    const tolmire::DvdTitleSetInfo* set = disc->TitleSet(title->titleSet);
    ASSERT_TRUE(set);
    EXPECT_EQ(ULONG(e.aspectX), set->video.ulAspectX);
    // dvdauthor marks CIF as 352 wide at full height; the pictures say 288 (the graph's tests).
    EXPECT_EQ(352u, set->video.ulSourceResolutionX);
    EXPECT_EQ(25u, set->video.ulFrameRate);
    EXPECT_EQ(std::size_t(e.audioStreams), set->audio.size());
  }
  const tolmire::DvdTitleSetInfo* sound = disc->TitleSet(disc->Title(dvd_fixture::kSoundTitle)->titleSet);
  EXPECT_EQ(DVD_AudioFormat_AC3, sound->audio[0].format);
  EXPECT_EQ(MakeDvdLanguageCode('e', 'n'), sound->audio[0].language);
  EXPECT_EQ(MakeDvdLanguageCode('f', 'r'), sound->audio[1].language);
  EXPECT_EQ(2, sound->audio[1].channels);
  ASSERT_EQ(1u, sound->subpictureLanguages.size());
  EXPECT_EQ(MakeDvdLanguageCode('e', 'n'), sound->subpictureLanguages[0]);
  const tolmire::DvdTitleSetInfo* shortSet = disc->TitleSet(disc->Title(dvd_fixture::kShortTitle)->titleSet);
  EXPECT_EQ(DVD_AudioFormat_LPCM, shortSet->audio[0].format);
  EXPECT_EQ(DVD_AudioFormat_DTS, shortSet->audio[1].format);
  // Physical numbers count within a coding: AC-3 0 and MPEG audio 0 are substreams 0x80 and 0xC0.
  EXPECT_EQ(0, disc->Title(dvd_fixture::kSoundTitle)->audioPhysical[0]);
  EXPECT_EQ(0, disc->Title(dvd_fixture::kSoundTitle)->audioPhysical[1]);
  // -1 marks an index the title lacks: the sound title has two audio streams, so index 2 is past
  // them.
  EXPECT_EQ(-1, disc->Title(dvd_fixture::kSoundTitle)->audioPhysical[2]);
  EXPECT_EQ(0, disc->Title(dvd_fixture::kSoundTitle)->subpictureNarrow[0]);
  // The main title has no audio at all, so even index 0 gives -1.
  EXPECT_EQ(-1, disc->Title(dvd_fixture::kMainTitle)->audioPhysical[0]);
  // Titles count from 1, so 0 is outside the range, and so is 4.
  EXPECT_FALSE(disc->Title(0));
  EXPECT_FALSE(disc->Title(4));
}

TEST(DvdDiscInfoTest, OpensTheFolderHoldingVideoTsOrVideoTsItself) {
  const std::filesystem::path folder = dvd_fixture::Folder();
  std::string error;
  // The empty last element gives a path ending in a separator; all three forms must resolve to the
  // same disc folder.
  for (const std::filesystem::path& path : {folder, folder / "VIDEO_TS", folder / "VIDEO_TS" / ""}) {
    const auto disc = DvdDiscInfo::Open(path.string(), error);
    ASSERT_TRUE(disc) << path << ": " << error;
    // Both sides are normalized so that separator and dot differences do not count.
    EXPECT_EQ(folder.lexically_normal().string(), std::filesystem::path(disc->Location()).lexically_normal().string());
  }
}

TEST(DvdDiscInfoTest, RefusesWhatHoldsNoReadableDisc) {
  TempFolder temp;
  const std::filesystem::path garbage = temp.Path() / "garbage";
  std::filesystem::create_directories(garbage / "VIDEO_TS");
  {
    std::ofstream ifo(garbage / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary);
    // 8192 bytes are four 2048-byte sectors of a repeating pattern that is not a valid IFO.
    for (int i = 0; i < 8192; ++i) ifo.put(char(i * 37));
  }
  const std::filesystem::path noIfo = temp.Path() / "no_ifo";
  ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(noIfo));
  std::filesystem::remove(noIfo / "VIDEO_TS" / "VIDEO_TS.IFO");
  std::filesystem::remove(noIfo / "VIDEO_TS" / "VIDEO_TS.BUP");
  // The paths are an empty one, a bare drive root, a missing path, a folder without VIDEO_TS, the
  // garbage IFO and a copy lacking both VIDEO_TS.IFO and its backup.
  for (const std::string& path : {std::string(), std::string("g:\\"), (temp.Path() / "missing").string(),
                                  temp.Path().string(), garbage.string(), noIfo.string()}) {
    std::string error;
    EXPECT_FALSE(DvdDiscInfo::Open(path, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
}

TEST(DvdDiscInfoTest, TimeCodesCountFramesAtTheTitlesRate) {
  // 3723 s is 1 h 2 min 3 s; 4,000,000 units are 0.4 s, which is 10 frames at 25 a second.
  const DVD_HMSF_TIMECODE t = tolmire::HmsfFromTime(3723LL * 10'000'000 + 4'000'000, 25);
  EXPECT_EQ(1, t.bHours);
  EXPECT_EQ(2, t.bMinutes);
  EXPECT_EQ(3, t.bSeconds);
  EXPECT_EQ(10, t.bFrames);
  EXPECT_EQ(3723LL * 10'000'000 + 4'000'000, tolmire::TimeFromHmsf(t, 25));
  // The same 0.4 s at 30 frames a second is 12 frames.
  EXPECT_EQ(12, tolmire::HmsfFromTime(4'000'000, 30).bFrames);
}

}  // namespace
