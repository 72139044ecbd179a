// rip-titles on damaged copies of the DVD fixture, as a user's scratched
// disc or bad copy: it ends by itself with the program's message or a
// result line, never by a fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/ripper/rip_titles_outcome.h"
#include "tests/support/damaged_media.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class RipTitlesDamagedDiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(RIP_TITLES_PROGRAM)) << RIP_TITLES_PROGRAM;
    ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_));
  }
  TempFolder temp_;
  fs::path disc_ = temp_.Path() / "disc";
  fs::path errors_ = temp_.Path() / "errors.txt";
};

// A damaged video manager: the program's own message that it found no DVD
// it can open (these copies made libdvdread free twice, or fault).
TEST_F(RipTitlesDamagedDiscTest, ADamagedVideoManagerIsNoDvdItCanOpen) {
  struct Case {
    const char* what;
    DvdFileDamage damage;
    unsigned seed;
    bool removeBackup;
  } cases[] = {
      {"cut to one sector, no backup", DvdFileDamage::kCutToOneSector, 1, true},
      {"cut to half, no backup", DvdFileDamage::kCutToHalf, 1, true},
      {"flipped bits (169), no backup", DvdFileDamage::kFlippedBits, 169, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(disc_);
    ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_));
    ASSERT_TRUE(DamageDvdFile(disc_, "VIDEO_TS.IFO", c.damage, c.seed));
    if (c.removeBackup) {
      ASSERT_TRUE(DamageDvdFile(disc_, "VIDEO_TS.BUP", DvdFileDamage::kRemoved));
    }
    const RipTitlesOutcome run = RipTitles("--list " + Quoted(disc_), errors_);
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
    EXPECT_EQ(1, WEXITSTATUS(run.status));
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find("[Note] Tip:Don't find a valid DVD source when open DVD directory"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("is no DVD this program can open")) << run.err;
  }
}

// A damaged title set without a backup: the disc opens, its titles are
// left out of the list, and asking to rip one says it is not listed.
TEST_F(RipTitlesDamagedDiscTest, ADamagedTitleSetLeavesItsTitleOutOfTheList) {
  ASSERT_TRUE(DamageDvdFile(disc_, "VTS_02_0.IFO", DvdFileDamage::kCutToOneSector));
  ASSERT_TRUE(DamageDvdFile(disc_, "VTS_02_0.BUP", DvdFileDamage::kRemoved));
  RipTitlesOutcome run = RipTitles("--list " + Quoted(disc_), errors_);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
  EXPECT_EQ(0, WEXITSTATUS(run.status)) << run.err;
  EXPECT_EQ("title 1  00:30:00  chapters 3  aspect 4:3  audio No Audio  checked\n", run.out);

  run = RipTitles("--category 13 --profile 0 --out " + Quoted(temp_.Path() / "out") + " --title 2 " + Quoted(disc_),
                  errors_);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
  EXPECT_NE(0, WEXITSTATUS(run.status));
  EXPECT_EQ("title 2  -  failed: the title is not listed  0.00\n", run.out);
}

// A scratched VOB: a flipped VOBU end address twenty seconds into the
// title (libdvdnav's read-ahead faulted on it). The rip ends and says how.
TEST_F(RipTitlesDamagedDiscTest, ARipThroughAScratchedVobEnds) {
  ASSERT_TRUE(DamageDvdFile(disc_, "VTS_02_1.VOB", DvdFileDamage::kFlippedVobuEnd, 40));
  const RipTitlesOutcome run = RipTitles("--category 13 --profile 0 --out " + Quoted(temp_.Path() / "out") +
                                             " --title 2 --from 00:00:01 --to 00:00:40 " + Quoted(disc_),
                                         errors_);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
  EXPECT_EQ(0u, run.out.rfind("title 2  ", 0)) << run.out;
  EXPECT_EQ(1, std::count(run.out.begin(), run.out.end(), '\n')) << run.out;
}

}  // namespace
