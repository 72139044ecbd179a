// rip-titles on a disc of three title sets, each damaged in one way as a
// scratched disc, a bad copy or a download cut short leaves it: every title
// whose title set and sectors are intact is listed and rips, with the IFO's
// backup standing in for a damaged or missing IFO, and the disc's own way
// to its main title given up where it leads into what cannot be read. A
// disc folder holding what is not a regular file (a FIFO there kept
// libdvdread in open() for ever) is refused with a message naming it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ripper/rip_titles_outcome.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The titles a --list run printed, in order.
std::vector<int> ListedTitles(const std::string& out) {
  std::vector<int> titles;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (int title = 0; std::sscanf(line.c_str(), "title %d  ", &title) == 1) titles.push_back(title);
  return titles;
}

class RipTitlesPartlyDamagedDiscTest : public ::testing::Test {
 protected:
  // The disc, made once: its first play jumps to title 2, and every title
  // ends in the manager's menu, which plays title 1.
  //   title 1  set 1  30:00 of black (30 cells of one minute), the main title
  //   title 2  set 2  0:30 of noise at a high rate: an intro, not listed,
  //                   whose sectors reach from 41 % to 93 % of the image
  //   title 3  set 3  3:05 of a colour with a tone
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    const fs::path& work = folder_->Path();
    const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel fatal -y ";
    ready_ = Shell(ff + "-f lavfi -i color=c=black:s=352x288:r=25:d=60 -c:v mpeg2video -pix_fmt yuv420p -g 12 -bf 2"
                        " -b:v 40k -maxrate 400k -bufsize 224k -aspect 4:3 -f dvd -muxrate 10080000 -packetsize 2048 " +
                   Quoted(work / "black.mpg")) &&
             Shell(ff + "-f lavfi -i testsrc=s=352x288:r=25:d=30,noise=alls=60:allf=t -f lavfi -i sine=f=880:r=48000:d=30"
                        " -target pal-dvd -s 352x288 -b:v 8000k -minrate 7000k -maxrate 8000k -bufsize 1835k -b:a 64k " +
                   Quoted(work / "intro.mpg")) &&
             Shell(ff + "-f lavfi -i color=c=navy:s=352x288:r=25:d=185 -f lavfi -i sine=f=660:r=48000:d=185"
                        " -target pal-dvd -s 352x288 -b:v 100k -maxrate 1000k -b:a 64k " +
                   Quoted(work / "long.mpg"));
    if (!ready_) return;
    std::ofstream xml(work / "disc.xml");
    xml << "<dvdauthor dest=\"" << (work / "disc").string() << "\" jumppad=\"0\">\n"
        << " <vmgm><fpc>jump title 2;</fpc><menus><pgc entry=\"title\"><pre>jump title 1;</pre></pgc></menus></vmgm>\n"
        << " <titleset><titles><pgc>\n";
    for (int cell = 0; cell < 30; ++cell)
      xml << "  <vob file=\"" << (work / "black.mpg").string() << "\"" << (cell % 10 == 0 ? " chapters=\"0\"" : "")
          << "/>\n";
    xml << " <post>call vmgm menu 1;</post></pgc></titles></titleset>\n";
    for (const char* clip : {"intro.mpg", "long.mpg"})
      xml << " <titleset><titles><pgc><vob file=\"" << (work / clip).string()
          << "\"/><post>call vmgm menu 1;</post></pgc></titles></titleset>\n";
    xml << "</dvdauthor>\n";
    xml.close();
    ready_ = Shell("VIDEO_FORMAT=PAL dvdauthor -x " + Quoted(work / "disc.xml") + " >/dev/null 2>&1") &&
             Shell("genisoimage -quiet -dvd-video -V PARTLY -o " + Quoted(work / "disc.iso") + " " +
                   Quoted(work / "disc"));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(RIP_TITLES_PROGRAM)) << RIP_TITLES_PROGRAM;
    ASSERT_TRUE(ready_) << "the disc could not be made";
  }

  // A copy of the disc folder: the IFO and BUP files copied, the VOB files
  // linked.
  fs::path CopyOfDisc() {
    const fs::path copy = temp_.Path() / ("disc" + std::to_string(++copies_));
    fs::create_directories(copy / "VIDEO_TS");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_->Path() / "disc" / "VIDEO_TS")) {
      const fs::path target = copy / "VIDEO_TS" / entry.path().filename();
      if (entry.path().extension() == ".VOB") fs::create_symlink(entry.path(), target);
      else fs::copy_file(entry.path(), target);
    }
    return copy;
  }
  // A copy of the image cut to `percent` of its length.
  fs::path CutImage(int percent) {
    const fs::path image = temp_.Path() / ("cut" + std::to_string(++copies_) + ".iso");
    fs::copy_file(folder_->Path() / "disc.iso", image);
    fs::resize_file(image, fs::file_size(image) / 2048 * percent / 100 * 2048);
    return image;
  }
  static void Empty(const fs::path& file) { fs::resize_file(file, 0); }
  static void CutToOneSector(const fs::path& file) { fs::resize_file(file, 2048); }

  static TempFolder* folder_;
  static bool ready_;
  TempFolder temp_;
  int copies_ = 0;
  fs::path errors_ = temp_.Path() / "errors.txt";
};

TempFolder* RipTitlesPartlyDamagedDiscTest::folder_ = nullptr;
bool RipTitlesPartlyDamagedDiscTest::ready_ = false;

TEST_F(RipTitlesPartlyDamagedDiscTest, EveryTitleWhoseSetAndSectorsAreIntactIsListedAndRips) {
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    std::vector<int> listed;
    int ripped;
  } cases[] = {
      {"VTS_02_0.IFO and its backup empty (the first play jumps there)",
       [&] {
         const fs::path disc = CopyOfDisc();
         Empty(disc / "VIDEO_TS" / "VTS_02_0.IFO");
         Empty(disc / "VIDEO_TS" / "VTS_02_0.BUP");
         return disc;
       },
       {1, 3}, 1},
      {"VTS_01_0.IFO and its backup empty (the menu jumps there)",
       [&] {
         const fs::path disc = CopyOfDisc();
         Empty(disc / "VIDEO_TS" / "VTS_01_0.IFO");
         Empty(disc / "VIDEO_TS" / "VTS_01_0.BUP");
         return disc;
       },
       {3}, 3},
      {"the image cut at 60 % (inside title 2, which the first play reads)", [&] { return CutImage(60); }, {1}, 1},
      {"VTS_01_0.IFO cut to one sector, its backup intact",
       [&] {
         const fs::path disc = CopyOfDisc();
         CutToOneSector(disc / "VIDEO_TS" / "VTS_01_0.IFO");
         return disc;
       },
       {1, 3}, 1},
      {"VIDEO_TS.IFO cut to one sector, its backup intact",
       [&] {
         const fs::path disc = CopyOfDisc();
         CutToOneSector(disc / "VIDEO_TS" / "VIDEO_TS.IFO");
         return disc;
       },
       {1, 3}, 1},
      {"VIDEO_TS.IFO missing, its backup intact",
       [&] {
         const fs::path disc = CopyOfDisc();
         fs::remove(disc / "VIDEO_TS" / "VIDEO_TS.IFO");
         return disc;
       },
       {1, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path disc = c.make();
    const RipTitlesOutcome list = RipTitles("--list " + Quoted(disc), errors_);
    ASSERT_TRUE(WIFEXITED(list.status)) << "the list run did not end by itself\n" << list.err;
    EXPECT_EQ(WEXITSTATUS(list.status), 0) << list.err;
    EXPECT_EQ(ListedTitles(list.out), c.listed) << list.out << list.err;

    const fs::path out = temp_.Path() / ("out" + std::to_string(++copies_));
    const RipTitlesOutcome rip = RipTitles("--category 0 --profile 2 --out " + Quoted(out) + " --title " +
                                               std::to_string(c.ripped) + " --from 00:00:01 --to 00:00:04 " +
                                               Quoted(disc),
                                           errors_);
    ASSERT_TRUE(WIFEXITED(rip.status)) << "the rip run did not end by itself\n" << rip.err;
    EXPECT_EQ(WEXITSTATUS(rip.status), 0) << rip.out << rip.err;
    const std::string head = "title " + std::to_string(c.ripped) + "  /";
    const std::size_t at = rip.out.find(head);
    ASSERT_NE(at, std::string::npos) << rip.out << rip.err;
    const std::size_t end = rip.out.find("  ", at + head.size());
    ASSERT_NE(end, std::string::npos) << rip.out;
    EXPECT_EQ(rip.out.substr(end, 6), "  ok  ") << rip.out;
    const fs::path file = rip.out.substr(at + head.size() - 1, end - at - head.size() + 1);
    std::error_code error;
    EXPECT_GT(fs::file_size(file, error), 1000u) << file;
  }
}

TEST_F(RipTitlesPartlyDamagedDiscTest, AFolderHoldingWhatIsNoRegularFileIsRefusedNamingIt) {
  struct Case {
    const char* what;
    const char* file;
    const char* form;
  } cases[] = {
      {"VIDEO_TS.IFO a FIFO", "VIDEO_TS.IFO", ""},
      {"a title's VOB a FIFO", "VTS_03_1.VOB", ""},
      {"VIDEO_TS.IFO a FIFO, window form", "VIDEO_TS.IFO", "--window "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path disc = CopyOfDisc();
    const fs::path fifo = disc / "VIDEO_TS" / c.file;
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& arguments :
         {std::string(c.form) + "--list " + Quoted(disc),
          std::string(c.form) + "--category 0 --profile 2 --out " + Quoted(temp_.Path() / "out") + " --title 1 " +
              Quoted(disc)}) {
      const RipTitlesOutcome run = RipTitles(arguments, errors_);
      ASSERT_TRUE(WIFEXITED(run.status)) << "the run did not end by itself\n" << run.err;
      EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.out << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("is no DVD this program can open"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("\"" + fifo.string() + "\" is a FIFO, not a regular file"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
