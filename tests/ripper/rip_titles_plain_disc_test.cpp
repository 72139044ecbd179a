// rip-titles on a plain home-made disc: one title, no menus, made by
// dvdauthor either with a first play that jumps to the title or with no
// first-play program at all. The disc stops once its title has played and
// has nothing else to go to: its one title is listed and rips.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ripper/rip_titles_outcome.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

class RipTitlesPlainDiscTest : public ::testing::Test {
 protected:
  // One program stream for both discs: 3:05 (titles under three minutes
  // are not listed) of a still colour with a tone, as DVD players take it.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    clip_ = folder_->Path() / "clip.mpg";
    ready_ = Shell("ffmpeg -nostdin -hide_banner -loglevel fatal -y -f lavfi -i color=c=navy:s=352x288:r=25:d=185"
                 " -f lavfi -i sine=f=440:r=48000:d=185 -target pal-dvd -s 352x288 -b:v 100k -maxrate 1000k"
                 " -b:a 64k " + Quoted(clip_));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(RIP_TITLES_PROGRAM)) << RIP_TITLES_PROGRAM;
    ASSERT_TRUE(ready_) << "the clip could not be made";
  }

  // dvdauthor's two ways to a plain disc: an explicit first play, or the
  // title alone with the table of contents made afterwards.
  static bool MakeDisc(bool firstPlayJump, const fs::path& disc) {
    const std::string quiet = " >/dev/null 2>&1";
    if (firstPlayJump) {
      const fs::path xml = disc.string() + ".xml";
      std::ofstream(xml) << "<dvdauthor dest=\"" << disc.string() << "\">\n"
                         << "  <vmgm><fpc>jump title 1;</fpc></vmgm>\n"
                         << "  <titleset><titles><pgc><vob file=\"" << clip_.string() << "\"/></pgc></titles></titleset>\n"
                         << "</dvdauthor>\n";
      return Shell("VIDEO_FORMAT=PAL dvdauthor -x " + Quoted(xml) + quiet);
    }
    return Shell("VIDEO_FORMAT=PAL dvdauthor -o " + Quoted(disc) + " -t " + Quoted(clip_) + quiet) &&
           Shell("VIDEO_FORMAT=PAL dvdauthor -o " + Quoted(disc) + " -T" + quiet);
  }

  static TempFolder* folder_;
  static fs::path clip_;
  static bool ready_;
  TempFolder temp_;
  fs::path errors_ = temp_.Path() / "errors.txt";
};

TempFolder* RipTitlesPlainDiscTest::folder_ = nullptr;
fs::path RipTitlesPlainDiscTest::clip_;
bool RipTitlesPlainDiscTest::ready_ = false;

TEST_F(RipTitlesPlainDiscTest, ItsOneTitleIsListedAndRips) {
  struct Case {
    const char* what;
    bool firstPlayJump;
    const char* form;
  } cases[] = {
      {"first play jumps to title 1", true, ""},
      {"no first-play program", false, ""},
      {"first play jumps to title 1, window form", true, "--window "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path disc = temp_.Path() / ("disc" + std::to_string(++n));
    ASSERT_TRUE(MakeDisc(c.firstPlayJump, disc));

    const RipTitlesOutcome list = RipTitles(std::string(c.form) + "--list " + Quoted(disc), errors_);
    ASSERT_TRUE(WIFEXITED(list.status)) << "the list run did not end by itself\n" << list.err;
    EXPECT_EQ(WEXITSTATUS(list.status), 0) << list.err;
    EXPECT_EQ(list.err.find("main title was not reached"), std::string::npos) << list.err;
    EXPECT_EQ(list.out.rfind("title 1  00:03:0", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("chapters 1"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("title 2"), std::string::npos) << list.out;

    const fs::path out = temp_.Path() / ("out" + std::to_string(n));
    const RipTitlesOutcome rip = RipTitles(std::string(c.form) + "--category 0 --profile 2 --out " + Quoted(out) +
                                               " --title 1 --from 00:00:01 --to 00:00:04 " + Quoted(disc),
                                           errors_);
    ASSERT_TRUE(WIFEXITED(rip.status)) << "the rip run did not end by itself\n" << rip.err;
    EXPECT_EQ(WEXITSTATUS(rip.status), 0) << rip.out << rip.err;
    const std::size_t at = rip.out.find("title 1  /");
    ASSERT_NE(at, std::string::npos) << rip.out << rip.err;
    const std::size_t end = rip.out.find("  ", at + 9);
    ASSERT_NE(end, std::string::npos) << rip.out;
    const fs::path file = rip.out.substr(at + 9, end - at - 9);
    std::error_code error;
    EXPECT_GT(fs::file_size(file, error), 1000u) << file;
  }
}

}  // namespace
