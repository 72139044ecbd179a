// The queue as a user runs it from the main window: add files, Start, Stop,
// close the window mid-job; the outputs must play.
#include "tests/converter/main_window_fixture.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// The job list column holding each job's status text: "-" before a run, then "Complete" or
// "Stopped". Column 4 holds the output file name and column 3 the trimmed length.
constexpr int kStatus = 5;

class JobQueueTest : public MainWindowTest {
 protected:
  std::string Status(int row) const { return window_->JobListCtrl().GetItemText(row, kStatus); }
};

TEST_F(JobQueueTest, TwoAddedFilesConvertAndBothRowsReadComplete) {
  OpenWindow();
  Add({Clip("first.avi"), Clip("second.avi")});
  ASSERT_EQ(JobList.Size(), 2);
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kJobListId)));
  EXPECT_FALSE(win::IsWindowVisible(window_->Item(kListFadeId)));
  EXPECT_EQ(Status(0), "-");
  // Before any run, column 4 already shows the source's stem with ".mp4".
  EXPECT_EQ(window_->JobListCtrl().GetItemText(1, 4), std::filesystem::path(Clip("second.avi")).stem().string() + ".mp4");
  Shoot("jobs-added");

  bool sawStop = false;
  // onProgress is called while jobs run. sawStop latches whether Stop was visible at any call,
  // because once the queue ends Start shows again in its place.
  window_->onProgress = [&](int) {
    sawStop = sawStop || win::IsWindowVisible(window_->Item(kStopId));
  };
  Click(kStartId);
  // In-process jobs run inside the click; the queue has ended when it returns.
  EXPECT_FALSE(window_->IsConverting());
  EXPECT_TRUE(sawStop) << "Stop shows while the queue runs";
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kStartId)));
  EXPECT_TRUE(boxes_->Saw("Finish converison!"));
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Status(row), "Complete");
    EXPECT_FALSE(window_->JobListCtrl().RowProgress(row)->progressOn);
    // All of the job's range was converted: 100 %.
    const CONVERT_PARAM& job = GetJobAt(row);
    // The output's length matches the trimmed range to within 0.3 s, so no part of the range was
    // dropped.
    EXPECT_NEAR(DurationOf(job.outputPath), job.trimEnd - job.trimStart, 0.3);
    EXPECT_TRUE(Plays(GetJobAt(row).outputPath)) << GetJobAt(row).outputPath;
    EXPECT_EQ(window_->JobListCtrl().GetItemText(row, 4),
              std::filesystem::path(GetJobAt(row).outputPath).filename().string());
  }
  // After the queue the guard is released and the backend's screen saver is enabled again.
  EXPECT_FALSE(window_->HoldsScreenSaverGuard());
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
  Shoot("jobs-done");
}

TEST_F(JobQueueTest, StopMidJobLeavesStoppedAndTheNextStartRunsTheQueue) {
  OpenWindow();
  Add({Clip("long.avi", 12.0), Clip("after.avi")});
  ASSERT_EQ(JobList.Size(), 2);
  bool guardWhileRunning = false;
  // DuringJob runs the Then callback from inside the running job. ranMidJob tells whether that
  // ever happened.
  DuringJob during(*window_);
  during.Then([&] {
    guardWhileRunning = window_->HoldsScreenSaverGuard() && !backend_->ScreenSaverEnabled();
    // Stop is clicked from inside the job, as a user would click it while the queue runs.
    Click(kStopId);
  });
  Click(kStartId);
  ASSERT_TRUE(during.ranMidJob);
  EXPECT_TRUE(guardWhileRunning) << "the display stays awake while a job runs";
  EXPECT_FALSE(window_->IsConverting());
  EXPECT_EQ(Status(0), "Stopped");
  EXPECT_EQ(Status(1), "-") << "the queue ended with the stopped job";
  EXPECT_FALSE(boxes_->Saw("Finish converison!")) << "a stopped queue does not say it finished";
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kStartId)));
  EXPECT_FALSE(window_->HoldsScreenSaverGuard());
  EXPECT_TRUE(backend_->ScreenSaverEnabled());

  // The second Start runs both jobs. The stopped job is run again from its start, so its output is
  // the full 12 s.
  Click(kStartId);
  EXPECT_EQ(Status(0), "Complete");
  EXPECT_EQ(Status(1), "Complete");
  EXPECT_TRUE(boxes_->Saw("Finish converison!"));
  EXPECT_TRUE(Plays(GetJobAt(0).outputPath));
  EXPECT_NEAR(DurationOf(GetJobAt(0).outputPath), 12.0, 0.5) << "run again from its start";
}

TEST_F(JobQueueTest, TheSliderTrimsTheJobAndTheOutputHasTheTrimmedLength) {
  OpenWindow();
  Add({Clip("six.avi", 6.0)});
  ASSERT_EQ(JobList.Size(), 1);
  app::RangeSlider& slider = window_->TrimSlider();
  ASSERT_DOUBLE_EQ(slider.Max(), GetJobAt(0).duration);
  const double duration = slider.Max();
  const win::Rect handle = slider.RightHandleRect();
  // The drag starts at the middle of the right handle, 5 px down, in screen coordinates.
  const win::Point from = win::ClientToScreen(slider.Handle(), {(handle.left + handle.right) / 2, 5});
  // Half the track to the left: the end moves to half the duration.
  const int track = win::GetClientRect(slider.Handle()).Width() - 32;
  const win::Point to{from.x - track / 2, from.y};
  win::RouteMouseMove(from);
  win::RouteMouseButton(from, win::MouseButton::kLeft, true);
  win::RouteMouseMove(to);
  // While the button is down the job keeps its full trim end. Only the release, with the Pump
  // after it, commits the new end.
  EXPECT_DOUBLE_EQ(GetJobAt(0).trimEnd, duration) << "reports during the drag change nothing";
  win::RouteMouseButton(to, win::MouseButton::kLeft, false);
  Pump();
  // track / 2 is integer division, as in the move above. With a 500 px track: half = d - d*250/500
  // = d/2. With 501 px: 250/501 of d is removed, so half is slightly more than d/2.
  const double half = duration - duration * (track / 2) / track;
  EXPECT_NEAR(GetJobAt(0).trimEnd, half, 1e-9);
  EXPECT_EQ(GetJobAt(0).trimStart, 0.0);
  // Column 3 and the trim text both show the trimmed end, cut to whole seconds.
  EXPECT_EQ(window_->JobListCtrl().GetItemText(0, 3), SecondsToHmsText(half));
  EXPECT_EQ(win::GetWindowText(window_->Item(kTrimTextId)), "00:00:00 / " + SecondsToHmsText(half));
  Shoot("trimmed");

  Click(kStartId);
  ASSERT_EQ(Status(0), "Complete");
  EXPECT_NEAR(DurationOf(GetJobAt(0).outputPath), half, 0.3);
}

TEST_F(JobQueueTest, ADragChangesOnlyTheJobTheSliderShows) {
  OpenWindow();
  Add({Clip("short.avi", 2.0), Clip("longer.avi", 4.0)});
  ASSERT_EQ(JobList.Size(), 2);
  // A click on the first row makes it current and loads its range.
  CXListCtrl& list = window_->JobListCtrl();
  const win::Rect row = list.GetItemRect(0);
  // x = 200 lands inside the first row, and y is the row's vertical middle.
  ClickAt(win::ClientToScreen(list.Handle(), {200, (row.top + row.bottom) / 2}));
  ASSERT_EQ(CurrentJobIndex, 0);
  EXPECT_DOUBLE_EQ(window_->TrimSlider().Max(), GetJobAt(0).duration);

  app::RangeSlider& slider = window_->TrimSlider();
  const win::Rect left = slider.LeftHandleRect();
  const win::Point from = win::ClientToScreen(slider.Handle(), {(left.left + left.right) / 2, 5});
  win::RouteMouseMove(from);
  win::RouteMouseButton(from, win::MouseButton::kLeft, true);
  // The left handle is dragged 40 px right and released with no Pump in between.
  win::RouteMouseMove({from.x + 40, from.y});
  win::RouteMouseButton({from.x + 40, from.y}, win::MouseButton::kLeft, false);
  // Only job 0, the one the slider shows, gets a new start. Job 1 keeps its full range.
  EXPECT_GT(GetJobAt(0).trimStart, 0.0);
  EXPECT_EQ(GetJobAt(1).trimStart, 0.0);
  EXPECT_DOUBLE_EQ(GetJobAt(1).trimEnd, GetJobAt(1).duration);
}

TEST_F(JobQueueTest, ANeverLoadedSliderIgnoresTheMouse) {
  OpenWindow();
  app::RangeSlider& slider = window_->TrimSlider();
  // A point inside the slider's client area, pressed before any job has loaded a range into it.
  const win::Point middle = win::ClientToScreen(slider.Handle(), {89, 5});
  win::RouteMouseButton(middle, win::MouseButton::kLeft, true);
  win::RouteMouseMove({middle.x + 30, middle.y});
  win::RouteMouseButton({middle.x + 30, middle.y}, win::MouseButton::kLeft, false);
  EXPECT_FALSE(slider.IsDragging());
  // With no job loaded, the trim text still reads zero over zero.
  EXPECT_EQ(win::GetWindowText(window_->Item(kTrimTextId)), "00:00:00 / 00:00:00");
}

// Every way of closing the window while a job runs stops the job first.
struct CloseWay {
  const char* name;
  // Performs one way of closing the window. name labels the parameterised test in the output.
  std::function<void(TestMainWindow&)> close;
};

class CloseDuringJobTest : public JobQueueTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(CloseDuringJobTest, StopsTheJobCleanlyBeforeTheWindowGoes) {
  // The window is made here instead of through OpenWindow, because it must run modally through
  // DoModal. choosers_.files is what the Add button's chooser returns.
  window_ = std::make_unique<TestMainWindow>(&choosers_);
  const std::string clip = Clip("closing.avi", 12.0);
  choosers_.files = {clip};
  DuringJob during(*window_);
  // The user's steps, once the modal run is under way.
  struct Steps : win::Window {
    std::function<void()> run;
    win::LResult WindowProc(win::MessageId m, win::WParam w, win::LParam l) override {
      if (m == win::kUserMessage && run) {
        auto steps = std::move(run);
        steps();
        return 0;
      }
      return Window::WindowProc(m, w, l);
    }
  } steps;
  steps.run = [&] {
    Click(kAddId);
    during.Then([&] { GetParam().close(*window_); });
    Click(kStartId);
    // Whatever happened, the window must not stay open.
    if (!during.ranMidJob && window_->IsModal()) window_->EndDialog(-2);
  };
  // The message is delivered only once DoModal's loop starts pumping.
  steps.Post(win::kUserMessage, 0, 0);
  // Every way of closing ends the modal run with IDCANCEL.
  EXPECT_EQ(window_->DoModal(), app::IDCANCEL);
  EXPECT_TRUE(during.ranMidJob);
  EXPECT_FALSE(window_->IsJobRunning());
  EXPECT_FALSE(window_->IsConverting());
  EXPECT_EQ(GetJobAt(0).status, 1);
  // The stop shows both in the job record and in the global UserStopFlag.
  EXPECT_EQ(UserStopFlag.load(), 1);
  EXPECT_FALSE(window_->HoldsScreenSaverGuard());
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
  EXPECT_FALSE(boxes_->Saw("Finish converison!"));
  // The window goes inside the test body, while the fixture's fakes still exist.
  window_.reset();  // nothing of the job is left to run against it
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseDuringJobTest,
    ::testing::Values(CloseWay{"ExitButton", [](TestMainWindow& w) { ClickScreen(AppCentre(w.Item(kExitId))); }},
                      CloseWay{"WindowManagerClose",
                               [](TestMainWindow& w) { win::SendMessage(w.Handle(), win::WM_CLOSE, 0, 0); }},
                      CloseWay{"EnterKey",
                               [](TestMainWindow& w) {
                                 // With the list focused, an Enter press and release closes the
                                 // window as well.
                                 win::SetFocus(w.JobListCtrl().Handle());
                                 win::RouteKey(win::VK_RETURN, true);
                                 win::RouteKey(win::VK_RETURN, false);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobQueueTest, AnOutputFolderThatCannotBeMadeStopsTheStartWithAMessage) {
  OpenWindow();
  Add({Clip("nowhere.avi")});
  // A regular file stands where a folder is needed, so blocker + "/sub/" cannot be created.
  const std::string blocker = out_->Write("file-in-the-way", "x");
  SavePathInUse = blocker + "/sub/";
  Click(kStartId);
  EXPECT_FALSE(window_->IsConverting());
  EXPECT_EQ(Status(0), "-");
  ASSERT_EQ(boxes_->seen.size(), 1u);
  EXPECT_EQ(boxes_->seen[0].caption, "Error");
  // rfind(..., 0) == 0 checks that the text starts with the prefix. The system's reason follows
  // after ": ".
  EXPECT_EQ(boxes_->seen[0].text.rfind("Cannot create the output folder " + blocker + "/sub/: ", 0), 0u)
      << boxes_->seen[0].text;
  EXPECT_FALSE(window_->HoldsScreenSaverGuard());
}

TEST_F(JobQueueTest, StartWithAnEmptyListDoesNothing) {
  OpenWindow();
  Click(kStartId);
  EXPECT_FALSE(window_->IsConverting());
  // With no jobs, Start shows no message box at all.
  EXPECT_TRUE(boxes_->seen.empty());
}

}  // namespace
}  // namespace mainwintest
