// The rip road on the real DVD graph and the DVD fixture: the title list,
// rips through every writer, two titles in a queue, a stop and a stall.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>

#include "ripper/disc_volume_label.h"
#include "tests/ripper/rip_real_disc_fixture.h"
#include "tests/support/limited_folders.h"

namespace {

using Tasks = std::vector<std::pair<int, int>>;

// On the real graph the fixture lists two rows. The main title is checked and the 190 s sound
// title is not.
TEST_F(RipRealDiscTest, TheTitleListOfTheFixture) {
  OpenAndList();
  ASSERT_EQ(logic->RowCount(), 2) << "the 10 s title is not listed";
  const TitleRowRecord& main = logic->Row(0);
  EXPECT_EQ(main.dvdTitle, dvd_fixture::kMainTitle);
  EXPECT_EQ(TimecodeSeconds(main.output.length), dvd_fixture::kMainSeconds);
  EXPECT_EQ(main.streams.audioNames, std::vector<std::string>{"No Audio"});
  EXPECT_EQ(list.rows[0].text.chapters, dvd_fixture::kMainChapters);
  EXPECT_TRUE(list.rows[0].checked);
  const TitleRowRecord& sound = logic->Row(1);
  EXPECT_EQ(sound.dvdTitle, dvd_fixture::kSoundTitle);
  EXPECT_EQ(TimecodeSeconds(sound.output.length), dvd_fixture::kSoundSeconds);
  EXPECT_EQ(sound.streams.audioNames, (std::vector<std::string>{"English", "French"}));
  EXPECT_EQ(sound.streams.subtitleNames, (std::vector<std::string>{"Hide Subtitle", "English"}));
  EXPECT_EQ(list.rows[1].text.chapters, dvd_fixture::kSoundChapters);
  EXPECT_FALSE(list.rows[1].checked) << "190 s is under the checked length";
  // The listed name differs from the Title02.mp4 that a rip of this row writes.
  EXPECT_EQ(list.rows[1].text.name, "Title_002.mp4");
  // The expected text stands as the logic writes it.
  EXPECT_EQ(logic->OutputSubdirectory(), "unknow") << "a folder has no volume label";
}

// The range 1 to 11 s ends on the second before 0:11, so about 9.5 s is expected, give or take 1
// s.
TEST_F(RipRealDiscTest, TenSecondsOfTheSoundTitleBecomeAPlayableIpodFile) {
  OpenAndList();
  Choose({{dvd_fixture::kSoundTitle, {1, 11}}});
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  RipQueue();
  // The real graph yields the same queue steps as the fake disc in the queue tests.
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {0, 1}, {3, 0}, {0, 2}, {1, 0}}));
  EXPECT_EQ(list.StatusText(row), "Complete");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete) << logic->Results()[0].reason;
  const std::string file = OutputFile("Title02.mp4");
  EXPECT_EQ(logic->Results()[0].outputPath, file);
  const encoded_media::FileFacts facts = encoded_media::Inspect(file);
  ASSERT_TRUE(facts.opened) << file;
  EXPECT_NEAR(facts.seconds, 9.5, 1.0) << "from 0:01 to the second before 0:11";
  const encoded_media::StreamFacts* video = facts.First(AVMEDIA_TYPE_VIDEO);
  const encoded_media::StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 240);
  EXPECT_EQ(audio->codec, "aac");
  EXPECT_EQ(audio->sampleRate, 44100);
  // The whole file has to decode without a single error.
  EXPECT_EQ(FfmpegDecodeErrors(file), std::vector<std::string>{});
  EXPECT_EQ(prompts.boxes.back(), "information: Finish 100% converting !");
}

}  // namespace

namespace {

// Each title gets a range of 1 to 6 s, about 4.5 s of output.
TEST_F(RipRealDiscTest, TwoTitlesInOneQueue) {
  OpenAndList();
  Choose({{dvd_fixture::kMainTitle, {1, 6}}, {dvd_fixture::kSoundTitle, {1, 6}}});
  RipQueue();
  EXPECT_EQ(QueueTasks(), (Tasks{{0, 0}, {3, 0}, {0, 1}, {3, 0}, {0, 2}, {1, 0}}));
  ASSERT_EQ(logic->Results().size(), 2u);
  for (const RipTitleResult& result : logic->Results()) {
    SCOPED_TRACE(result.outputPath);
    EXPECT_EQ(result.outcome, RipOutcome::kComplete) << result.reason;
    EXPECT_EQ(list.StatusText(result.row), "Complete");
    const encoded_media::FileFacts facts = encoded_media::Inspect(result.outputPath);
    ASSERT_TRUE(facts.opened);
    EXPECT_NEAR(facts.seconds, 4.5, 1.0);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
  }
  EXPECT_EQ(logic->Results()[0].outputPath, OutputFile("Title01.mp4"));
  EXPECT_EQ(logic->Results()[1].outputPath, OutputFile("Title02.mp4"));
  // Title 1 is listed with "No Audio", so its file has no sound stream.
  EXPECT_EQ(encoded_media::Inspect(OutputFile("Title01.mp4")).Count(AVMEDIA_TYPE_AUDIO), 0) << "title 1 is silent";
  EXPECT_EQ(encoded_media::Inspect(OutputFile("Title02.mp4")).Count(AVMEDIA_TYPE_AUDIO), 1);
}

TEST_F(RipRealDiscTest, StopMidRipLeavesAClosedPlayableFileAndTheNextStartWorks) {
  OpenAndList();
  // A range of 1 to 150 s is long enough for the stop to come mid-rip, once at least 3 % is done.
  Choose({{dvd_fixture::kSoundTitle, {1, 150}}});
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  logic->OnStartRip();
  ASSERT_TRUE(PumpUntil([&] { return !list.progress.empty() && list.progress.back().percent >= 3; }));
  logic->OnStopRip();
  EXPECT_FALSE(logic->Ripping());
  EXPECT_FALSE(logic->QueueRunning());
  EXPECT_EQ(list.StatusText(row), "Stopped");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kStopped);
  const std::string partial = OutputFile("Title02.mp4");
  const encoded_media::FileFacts facts = encoded_media::Inspect(partial);
  ASSERT_TRUE(facts.opened);
  // Bounds that show the file holds more than a few frames but less than the whole range.
  EXPECT_GT(facts.seconds, 2.0);
  EXPECT_LT(facts.seconds, 149.0);
  EXPECT_EQ(FfmpegDecodeErrors(partial), std::vector<std::string>{});

  // No temporary file may be left beside the closed one.
  EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{(disc.filename() / "Title02.mp4").string()})
      << "nothing but the closed file";

  ASSERT_TRUE(logic->SetRowRange(row, TimecodeFromSeconds(1), TimecodeFromSeconds(4)));
  RipQueue();
  EXPECT_EQ(list.StatusText(row), "Complete");
  ASSERT_EQ(logic->Results().size(), 1u);
  // Title02.mp4 already exists, so the second rip gets a new name instead of overwriting the
  // partial file.
  EXPECT_EQ(logic->Results()[0].outputPath, OutputFile("Title02_2.mp4")) << "the partial file stays";
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete) << logic->Results()[0].reason;
}

TEST_F(RipRealDiscTest, AStalledDiscFailsTheTitle) {
  // Shorter than the fixture's 15 s default, so the stall is detected within the test's wait.
  stallLimit = std::chrono::milliseconds(2000);
  OpenAndList();
  Choose({{dvd_fixture::kSoundTitle, {1, 150}}});
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  logic->OnStartRip();
  ASSERT_TRUE(PumpUntil([&] { return !list.progress.empty(); }));
  // The graph holds still: nothing more comes, and no title or domain change.
  ASSERT_TRUE(SUCCEEDED(logic->Core()->DvdControl()->Pause(TRUE)));
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(row), "Failed");
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kFailed);
  EXPECT_NE(logic->Results()[0].reason.find("stopped delivering"), std::string::npos) << logic->Results()[0].reason;
  EXPECT_NE(prompts.boxes.back().find("1 of 1 titles failed"), std::string::npos) << prompts.boxes.back();
  // A failed title's file would claim a length it does not have.
  EXPECT_EQ(logic->Results()[0].outputPath, "");
  EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{}) << "what was ripped is removed";
}

// A title that fails leaves no file at all: not under its name, not under
// the temporary one it was written as.
TEST_F(RipRealDiscTest, AFailedTitleLeavesNoFile) {
  // Each case damages either the output or the disc. The rip must fail, report a reason that
  // contains the expected text, and leave no file.
  enum class Fault { kDiskFull, kCutShort, kUnreadable };
  struct Case {
    const char* name;
    Fault fault;
    const char* reason;
  } cases[] = {
      {"the output disk is full", Fault::kDiskFull, ""},
      // The title's file ends about 40 s in.
      {"the disc is cut short", Fault::kCutShort, "The DVD reported an error"},
      // 1.2 MB from about 40 s on hold no program stream: the sector where
      // a NAV packet is due is none.
      {"the disc holds garbage", Fault::kUnreadable, "The DVD reported an error"},
  };
  // Every pass sets settings and disc up again, since earlier passes change both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder damaged;
    // Only the disk-full case creates a limited folder.
    std::optional<FullOutputFolder> fullFolder;
    settings.outPath = out.Path().string();
    disc = dvd_fixture::Folder();
    if (c.fault == Fault::kDiskFull) {
      // Room for the headers and a few seconds, not for the minute asked.
      fullFolder.emplace(256 * 1024);
      settings.outPath = fullFolder->Path().string();
    } else {
      // The copy links its VOBs to the fixture. The VOB that gets damaged is swapped for a real
      // copy so the shared fixture stays whole.
      ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(damaged.Path()));
      const std::filesystem::path vob = damaged.Path() / "VIDEO_TS" / "VTS_02_1.VOB";
      const std::filesystem::path whole = std::filesystem::read_symlink(vob);
      std::filesystem::remove(vob);
      std::filesystem::copy_file(whole, vob);
      // 1280 sectors of 2048 bytes, which is 2,621,440 bytes.
      constexpr std::uintmax_t kAt = 1280 * 2048;
      if (c.fault == Fault::kCutShort) {
        std::filesystem::resize_file(vob, kAt);
      } else {
        // Overwrites 600 sectors (1,228,800 bytes) with the top byte of a linear congruential
        // step. The fixed seed makes every run write the same bytes.
        std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kAt);
        std::uint32_t noise = 12345;
        for (int i = 0; i < 600 * 2048; ++i) {
          noise = noise * 1664525u + 1013904223u;
          file.put(static_cast<char>(noise >> 24));
        }
      }
      disc = damaged.Path();
    }
    OpenAndList();
    Choose({{dvd_fixture::kSoundTitle, {1, 60}}});
    const int row = RowOfTitle(dvd_fixture::kSoundTitle);
    RipQueue();
    EXPECT_EQ(list.StatusText(row), "Failed");
    ASSERT_EQ(logic->Results().size(), 1u);
    EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kFailed);
    // For the disk-full case the expected reason is empty, and find("") returns 0, so any reason
    // passes.
    EXPECT_NE(logic->Results()[0].reason.find(c.reason), std::string::npos) << logic->Results()[0].reason;
    EXPECT_EQ(logic->Results()[0].outputPath, "");
    // Looks in the folder the rip actually used, which is the limited one in the disk-full case.
    EXPECT_EQ(FilesIn(settings.outPath), std::vector<std::string>{});
    // Detaches and drops the logic so the next pass's OpenAndList starts fresh. Clearing the rows
    // and tasks keeps the next pass's checks from seeing this pass's entries.
    window.Attach(nullptr);
    logic.reset();
    tasks.clear();
    list.rows.clear();
  }
}

// Rips through three format and profile pairs, checking the container, the stream counts, the
// length and that audio track 1 was the one encoded.
TEST_F(RipRealDiscTest, EveryWriterRipsTheSoundTitleWithTheChosenSoundTrack) {
  struct Case {
    const char* name;
    int format, profile;
    int videoChoice;  // -1: the profile's own
    const char* file;
    const char* container;
  } cases[] = {
      {"sarvex", 0, 2, -1, "Title02.mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
      {"quendle", 6, 0, 1, "Title02.wmv", "asf"},  // WMV9
      {"morvane", 20, 0, -1, "Title02.rm", "rm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.format = c.format;
    settings.profile = c.profile;
    OpenAndList();
    // Set after OpenAndList, because the logic and its profile exist only from then on.
    if (c.videoChoice >= 0) logic->Profile().SetChoice(kOptionVideoCodec, c.videoChoice);
    Choose({{dvd_fixture::kSoundTitle, {1, 6}}});
    ASSERT_TRUE(logic->SetRowAudio(RowOfTitle(dvd_fixture::kSoundTitle), 1));  // French, 880 Hz
    RipQueue();
    ASSERT_EQ(logic->Results().size(), 1u);
    EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete) << logic->Results()[0].reason;
    const std::string file = OutputFile(c.file);
    EXPECT_EQ(logic->Results()[0].outputPath, file);
    const encoded_media::FileFacts facts = encoded_media::Inspect(file);
    ASSERT_TRUE(facts.opened) << file;
    EXPECT_EQ(facts.format, c.container);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), 1);
    EXPECT_NEAR(facts.seconds, 4.5, 1.0);
    // The tone has to lie within 30 Hz of track 1's, which tells it apart from track 0's.
    EXPECT_NEAR(ToneOfFile(file), dvd_fixture::kSoundToneHz[1], 30.0);
    window.Attach(nullptr);
    logic.reset();
    tasks.clear();
    list.rows.clear();
  }
}

}  // namespace

namespace {

// An ISO image carries a volume label, and the rip's subfolder takes its name from that label.
TEST_F(RipRealDiscTest, AnImageRipsIntoAFolderNamedAfterItsVolumeLabel) {
  TempFolder images;
  const std::filesystem::path image = dvd_fixture::MakeIsoImage(images.Path(), "Holiday 2009");
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(ReadDiscVolumeLabel(image.string()), "Holiday 2009");
  // The fixture folder yields an empty label.
  EXPECT_EQ(ReadDiscVolumeLabel(disc.string()), "") << "a folder has none";
  disc = image;
  OpenAndList();
  EXPECT_EQ(logic->OutputSubdirectory(), "Holiday 2009");
  Choose({{dvd_fixture::kSoundTitle, {1, 4}}});
  RipQueue();
  ASSERT_EQ(logic->Results().size(), 1u);
  EXPECT_EQ(logic->Results()[0].outcome, RipOutcome::kComplete) << logic->Results()[0].reason;
  const std::string file = (out.Path() / "Holiday 2009" / "Title02.mp4").string();
  EXPECT_EQ(logic->Results()[0].outputPath, file);
  EXPECT_TRUE(encoded_media::Inspect(file).opened);
}

// The driver prints what it is asked for, one result line per title.
TEST_F(RipRealDiscTest, RipTitlesListsAndRipsTheFixture) {
  const std::string program = RIP_TITLES_PROGRAM;
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  // Reads everything the command prints and sets status from pclose. If popen fails, the output is
  // empty and status is left as it was.
  const auto run = [](const std::string& command, int& status) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
      status = pclose(pipe);
    }
    return output;
  };
  int status = -1;
  // --list prints one line per listed title, with its length, chapters, aspect, audio and whether
  // it is checked.
  EXPECT_EQ(run("'" + program + "' --list '" + disc.string() + "'", status),
            "title 1  00:30:00  chapters 3  aspect 4:3  audio No Audio  checked\n"
            "title 2  00:03:10  chapters 2  aspect 4:3  audio English,French  unchecked\n");
  EXPECT_EQ(status, 0);
  // Title 3 is asked for but not listed, and stderr is discarded so only the result lines are
  // compared.
  const std::string output = run("'" + program + "' --category 13 --profile 0 --out '" + out.Path().string() +
                                     "' --title 2 --audio 1 --from 00:00:01 --to 00:00:05 --title 3 '" +
                                     disc.string() + "' 2>/dev/null",
                                 status);
  const std::string file = OutputFile("Title02.mp3");
  // The failed title 3 is reported before title 2. Only the start of title 2's line, up to "ok",
  // is compared.
  EXPECT_EQ(output.rfind("title 3  -  failed: the title is not listed  0.00\ntitle 2  " + file + "  ok  ", 0), 0u)
      << output;
  // A non-zero exit status shows that at least one title failed.
  EXPECT_NE(status, 0) << "a title failed";
  const encoded_media::FileFacts facts = encoded_media::Inspect(file);
  ASSERT_TRUE(facts.opened);
  // An MP3 output carries sound only.
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 0);
  EXPECT_NEAR(ToneOfFile(file), dvd_fixture::kSoundToneHz[1], 30.0);
}

}  // namespace
