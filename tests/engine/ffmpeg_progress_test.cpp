/*
 * Checks OnFfmpegProgress, which takes one encoder progress report and stores its size, position
 * and remaining time in the current job. It also builds the percent-and-remaining caption in
 * ProgressCaptionText and posts the whole percent to the dialog as a CJ_PROGRESS WM_CONVERT_JOB
 * message, but only when that caption changed. The posts are queued, so every check pumps the
 * thread's message loop before reading what RecordingWindow received. UpdateProgressCaption, the
 * caption comparison behind this, is checked on its own at the end.
 */
#include "engine/ffmpeg_progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/convert_job_handler.h"
#include "engine/job_list.h"
#include "platform/win/messages/message_loop.h"
#include "tests/platform/win/recording_window.h"

namespace {

// One job current in the job list, a main dialog that records what is
// posted to it, and an empty caption.
class FfmpegProgressTest : public ::testing::Test {
 protected:
  // Every case starts from one current job whose range is seconds 60 to 120 and from an empty
  // caption. The caption must start empty because OnFfmpegProgress compares each new caption
  // against the previous one.
  void SetUp() override {
    JobList.RemoveAll();
    CONVERT_PARAM job;
    job.trimStart = 60;
    job.trimEnd = 120;
    JobList.Append(job);
    CurrentJobIndex = 0;
    ProgressCaptionText[0] = '\0';
  }
  void TearDown() override {
    // Delivers any posts still queued while dialog_ still exists, so none reach a later test, then
    // puts the globals back to having no job.
    win::MessageLoop::ForCurrentThread().PumpWaiting();
    JobList.RemoveAll();
    CurrentJobIndex = -1;
    ProgressCaptionText[0] = '\0';
  }

  static TranscodeProgress Record(double seconds, int64_t kilobytes) {
    TranscodeProgress record;
    record.timeSeconds = seconds;
    record.sizeKilobytes = kilobytes;
    return record;
  }

  // Percents posted to the dialog since the last call.
  std::vector<win::LParam> PostedPercents() {
    // Posts are only queued, so pumping first delivers them to dialog_. seen_ then skips the calls
    // that earlier calls to this helper already returned.
    win::MessageLoop::ForCurrentThread().PumpWaiting();
    std::vector<win::LParam> percents;
    for (size_t i = seen_; i < dialog_.Calls().size(); ++i) {
      const RecordingWindow::Call& call = dialog_.Calls()[i];
      EXPECT_EQ(call.message, WM_CONVERT_JOB);
      EXPECT_EQ(call.wParam, static_cast<win::WParam>(CJ_PROGRESS));
      percents.push_back(call.lParam);
    }
    seen_ = dialog_.Calls().size();
    return percents;
  }

  CONVERT_PARAM& Job() { return GetJobAt(0); }

  RecordingWindow dialog_;
  size_t seen_ = 0;
};

// seconds is the reported encoded time, counted from trimStart. position and remaining are what
// the job should then hold, caption is the exact text, and percent is the whole number posted.
struct ProgressCase {
  const char* name;
  double trimStart;
  double trimEnd;
  double seconds;
  double position;
  double remaining;
  const char* caption;
  win::LParam percent;
};

TEST_F(FfmpegProgressTest, JobAndCaptionFollowTheEncodedTime) {
  // The range 60 to 120 is 60 s long, so 30 s gives 30/60 = 50 % with 30 s left. 75 s lies past
  // that length and counts as 0. 59.99 of 60 is 99.983 %, shown as 99.98 but posted as 99, and its
  // 0.01 s left shows as 00:00:00. 7325 s left is 2 h 2 min 5 s. Anything under 0.10 % shows 0.10
  // while 0 is posted.
  const ProgressCase cases[] = {
      {"half of a range that starts late", 60, 120, 30, 30, 30, "50.00 %     Remain : 00:00:30", 50},
      {"nothing yet shows the floor", 60, 120, 0, 0, 60, "0.10 %     Remain : 00:01:00", 0},
      {"past the range counts as nothing", 60, 120, 75, 0, 60, "0.10 %     Remain : 00:01:00", 0},
      {"the posted percent and the seconds are cut", 0, 60, 59.99, 59.99, 60 - 59.99, "99.98 %     Remain : 00:00:00",
       99},
      {"hours of remaining time", 0, 7325.5, 0.5, 0.5, 7325, "0.10 %     Remain : 02:02:05", 0},
      {"an empty range divides by nothing", 30, 30, 0, 0, 0, "0.10 %     Remain : 00:00:00", 0},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Job().trimStart = c.trimStart;
    Job().trimEnd = c.trimEnd;
    // Clearing the caption makes every case a change, so each case posts exactly once.
    ProgressCaptionText[0] = '\0';
    const TranscodeProgress record = Record(c.seconds, 1234);

    OnFfmpegProgress(&record, &dialog_);

    EXPECT_EQ(Job().outputKilobytes, 1234);
    EXPECT_DOUBLE_EQ(Job().position, c.position);
    EXPECT_NEAR(Job().remaining, c.remaining, 1e-9);
    EXPECT_STREQ(ProgressCaptionText, c.caption);
    EXPECT_EQ(PostedPercents(), std::vector<win::LParam>{c.percent});
  }
}

TEST_F(FfmpegProgressTest, PostsOnlyWhenTheCaptionChanges) {
  // In the 60 s range, 30.4 s gives 50.67 % with 29.6 s left, shown as 00:00:29. 30.402 s produces
  // the same text, so nothing is posted. 31 s gives 51.67 % and is posted as 51.
  const TranscodeProgress first = Record(30.4, 100);
  const TranscodeProgress sameText = Record(30.402, 120);  // same two decimals, same whole second
  const TranscodeProgress later = Record(31, 130);

  OnFfmpegProgress(&first, &dialog_);
  EXPECT_EQ(PostedPercents().size(), 1u);

  OnFfmpegProgress(&sameText, &dialog_);
  EXPECT_TRUE(PostedPercents().empty());
  EXPECT_EQ(Job().outputKilobytes, 120) << "the job follows every report, posted or not";

  OnFfmpegProgress(&later, &dialog_);
  EXPECT_EQ(PostedPercents(), std::vector<win::LParam>{51});
  EXPECT_STREQ(ProgressCaptionText, "51.67 %     Remain : 00:00:29");
}

TEST_F(FfmpegProgressTest, DoesNothingWithoutADialogARecordOrACurrentJob) {
  const TranscodeProgress record = Record(30, 500);

  OnFfmpegProgress(&record, nullptr);
  OnFfmpegProgress(nullptr, &dialog_);
  EXPECT_EQ(Job().outputKilobytes, 0);
  EXPECT_EQ(Job().position, 0);
  EXPECT_STREQ(ProgressCaptionText, "");

  // With one job in the list, -1 and 1 both lie outside it, and the call must neither throw nor
  // post.
  for (int index : {-1, 1}) {
    CurrentJobIndex = index;
    EXPECT_NO_THROW(OnFfmpegProgress(&record, &dialog_));
  }
  EXPECT_TRUE(PostedPercents().empty());
  EXPECT_EQ(Job().outputKilobytes, 0);
}

TEST_F(FfmpegProgressTest, AnOutputTooLargeForTheJobFieldIsHeldAtItsLimit) {
  // 2^40 kilobytes is past int32_t, so outputKilobytes is expected to stop at the int32_t maximum
  // rather than wrap.
  const TranscodeProgress record = Record(30, int64_t{1} << 40);
  OnFfmpegProgress(&record, &dialog_);
  EXPECT_EQ(Job().outputKilobytes, std::numeric_limits<int32_t>::max());
}

TEST(ProgressCaptionTest, ALongTextIsCutToTheBufferAndStillCompares) {
  ProgressCaptionText[0] = '\0';
  const std::string longText(kProgressCaptionBytes + 100, 'x');

  EXPECT_TRUE(UpdateProgressCaption(longText));
  EXPECT_EQ(std::strlen(ProgressCaptionText), kProgressCaptionBytes - 1);
  EXPECT_EQ(std::string(ProgressCaptionText), longText.substr(0, kProgressCaptionBytes - 1));
  // kProgressCaptionBytes counts the terminating zero, so only kProgressCaptionBytes - 1
  // characters are kept. The repeat is compared as that cut text, so it is reported as no change.
  EXPECT_FALSE(UpdateProgressCaption(longText)) << "the same text again is no change";
  EXPECT_TRUE(UpdateProgressCaption("short"));
  EXPECT_STREQ(ProgressCaptionText, "short");
  ProgressCaptionText[0] = '\0';
}

}  // namespace
