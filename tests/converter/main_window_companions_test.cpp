// The main window's companions reached through its own buttons: the profile
// picker, the settings panel, the source preview, the About box and the
// power-off countdown, as the program wires them (ProgramCompanions), with
// fakes only where the outside world is reached.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "converter/picker_setup.h"
#include "converter/program_companions.h"
#include "companions/about_dlg.h"
#include "companions/power_off_computer.h"
#include "companions/shut_down_dlg.h"
#include "engine/dom_document.h"
#include "platform/com/unknown.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/win/messages/timer_clock.h"
#include "platform/win/power/power_off.h"
#include "tests/converter/main_window_fixture.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Guards against a stalled stream hanging the test; not a speed limit.
constexpr auto kGuard = std::chrono::seconds(60);

// The profile names of a format.xml, per category in file order, read
// without the program's profile loader.
std::vector<std::vector<std::string>> NamesInFile(const std::string& path) {
  // LoadFile returns 0 on success. On failure the walk runs over whatever root the document holds.
  DOMDocument document;
  EXPECT_EQ(document.LoadFile(path), 0) << path;
  // One list per category, indexed as CategoryElementNames is.
  std::vector<std::vector<std::string>> names(kCategoryCount);
  std::vector<DOMElement*> stack{&document.GetRoot()};
  // A depth-first walk with an explicit stack. Each element's children are pushed in order, so
  // siblings are popped last first.
  while (!stack.empty()) {
    DOMElement* element = stack.back();
    stack.pop_back();
    for (const auto& child : element->GetChildren()) stack.push_back(child.get());
    // A profile is kept only when its parent is a category element. The parent check also keeps
    // the root, which has no parent, from being dereferenced.
    if (element->GetName() != "profile" || !element->GetParent()) continue;
    for (int c = 0; c < kCategoryCount; ++c) {
      if (element->GetParent()->GetName() == CategoryElementNames[c]) names[c].push_back(element->GetAttribute("name"));
    }
  }
  // The walk visits children last first.
  for (auto& list : names) std::reverse(list.begin(), list.end());
  return names;
}

// Runs `step` on each tick of a short timer until it answers true: a hand
// inside modal loops. A timer, not a stream of posts, so the loop's own
// input, painting and timers go on between its steps.
class EveryPass : public win::Window {
 public:
  // Public so the tests can advance a fake clock by exactly one period.
  static constexpr unsigned kPeriodMs = 10;
  // A 1x1 popup created without WS_VISIBLE. It exists only to own the timer.
  EveryPass() {
    win::CreateParams params;
    params.className = "EveryPass";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 1, 1);
    Create(params);
  }
  ~EveryPass() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  // Replaces any earlier step and starts the timer. Ticks are dispatched by whatever loop is
  // pumping, including a modal loop that a later click opens.
  void Run(std::function<bool()> step) {
    step_ = std::move(step);
    win::SetTimer(Handle(), kTimerId, kPeriodMs);
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    // Other messages, other timers, and ticks after the step has finished go to the default
    // handler.
    if (message != win::kTimerMessage || wParam != kTimerId || !step_) return Window::WindowProc(message, wParam, lParam);
    if (step_()) {
      // The step is cleared before the timer is killed, so a tick already queued finds no step and
      // is passed on.
      step_ = nullptr;
      win::KillTimer(Handle(), kTimerId);
    }
    return 0;
  }

 private:
  static constexpr std::uintptr_t kTimerId = 9;
  std::function<bool()> step_;
};

// Returns the first visible top-level window whose app wrapper is a T, or nullptr if there is
// none. dynamic_cast yields null for other wrapper types and for a null wrapper.
template <typename T>
T* VisibleTopLevel() {
  for (win::WindowHandle top : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(top)) continue;
    if (auto* found = dynamic_cast<T*>(app::Wnd::FromHandle(top))) return found;
  }
  return nullptr;
}

// Starts at the real steady time and moves only through Advance. Once installed on the message
// queue, timers fire only when the test moves time on.
class FakeClock : public win::TimerClock {
 public:
  time_point Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  time_point now_ = std::chrono::steady_clock::now();
};

// Counts PowerOff calls and always gives the answer it was built with.
class FakePowerManager : public win::PowerManager {
 public:
  explicit FakePowerManager(win::PowerOffAnswer answer) : answer_(std::move(answer)) {}
  win::PowerOffAnswer PowerOff() override {
    ++calls;
    return answer_;
  }
  int calls = 0;

 private:
  win::PowerOffAnswer answer_;
};

class CompanionsTest : public MainWindowTest {
 protected:
  void TearDown() override {
    // The window goes before the companions it was handed. The clock and power manager are
    // uninstalled before the base fixture's teardown.
    window_.reset();
    companions_.reset();
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(nullptr);
    win::SetPowerManager(nullptr);
    MainWindowTest::TearDown();
  }

  // The window with the program's own companions.
  void OpenProgramWindow() {
    // Unlike OpenWindow, this wires the program's real companions through ProgramCompanions::Make.
    // The window is then shown and pumped.
    companions_ = std::make_unique<ProgramCompanions>();
    window_ = std::make_unique<TestMainWindow>(&choosers_);
    window_->SetCompanions(companions_->Make());
    ASSERT_TRUE(window_->CreateModeless());
    win::ShowWindow(window_->Handle(), win::SW_SHOW);
    Pump();
  }

  CDlgMenu& Picker() { return *window_->ProfilePicker(); }
  void Hover(win::WindowHandle window) {
    win::RouteMouseMove(AppCentre(window));
    Pump();
  }
  void ClickOn(win::WindowHandle window) {
    ClickScreen(AppCentre(window));
    Pump();
  }
  // Clicks the category arrow until the button is visible, at most three times. It scrolls up when
  // the category lies above the top visible row and down otherwise, then hovers the button.
  void HoverCategory(int category) {
    const PickerConfig config = ConverterPickerConfig(0);
    for (int i = 0; i < 3 && !win::IsWindowVisible(Picker().CategoryButton(category)->Handle()); ++i) {
      ClickOn(Picker().ArrowHandle(category < Picker().CategoryTopRow() ? config.categoryUp.id
                                                                        : config.categoryDown.id));
    }
    ASSERT_TRUE(win::IsWindowVisible(Picker().CategoryButton(category)->Handle())) << "category " << category;
    Hover(Picker().CategoryButton(category)->Handle());
  }
  void BringRow(int category, int row) {
    const PickerConfig config = ConverterPickerConfig(0);
    // The same for profile rows, with up to ten scrolls.
    for (int i = 0; i < 10 && !win::IsWindowVisible(Picker().ProfileButton(category, row)->Handle()); ++i) {
      ClickOn(Picker().ArrowHandle(row < Picker().ProfileTopRow() ? config.profileUp.id : config.profileDown.id));
    }
    ASSERT_TRUE(win::IsWindowVisible(Picker().ProfileButton(category, row)->Handle())) << category << "/" << row;
  }

  // What a pick in a panel row's drop-down does.
  void PickInPanel(int code, int index) {
    // Sets the selection and commits it as a pick in the drop-down would. The Pump lets the
    // messages that follow be handled.
    skin::COptionTreeItemComboBox* row = window_->SettingsPanel()->RowOf(code);
    ASSERT_NE(row, nullptr) << "option " << code;
    row->SetCurSel(index);
    row->CommitChanges();
    Pump();
  }

  // The index of an option's value furthest (as a number) from the selected one.
  static int FurthestValue(int code) {
    const auto& values = ProfileOptionLists.ValuesOf(code);
    const double now = std::atof(values.at(ProfileOptionLists.SelectionOf(code)).c_str());
    int best = -1;
    double distance = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double d = std::fabs(std::atof(values[i].c_str()) - now);
      if (d > distance) {
        distance = d;
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  static std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
    // With csv=p=0, ffprobe prints bare values joined by commas, such as "640,480". The path is
    // single-quoted for the shell, and trailing line ends are trimmed.
    std::string text = RunAndRead("ffprobe -v error -select_streams " + stream + " -show_entries stream=" + entries +
                                  " -of csv=p=0 '" + path + "'");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  std::unique_ptr<ProgramCompanions> companions_;
};

TEST_F(CompanionsTest, EveryCategoryAndAProfilePickedThroughThePickerLoadTheProfileItsRowNames) {
  const auto names = NamesInFile(GetProfileFolder() + "format.xml");
  OpenWindow();
  Add({Clip("picked.avi")});
  ASSERT_NE(window_->ProfilePicker(), nullptr) << window_->PickerError();
  const win::WindowHandle button = window_->Item(kPickerButtonId);

  // Above its button, left edges equal.
  Click(kPickerButtonId);
  // Once opened, the picker sits directly above its button with the same left edge and a fixed
  // size.
  const win::Rect place = win::GetWindowRect(Picker().Handle());
  EXPECT_EQ(place.left, win::GetWindowRect(button).left);
  EXPECT_EQ(place.bottom, win::GetWindowRect(button).top);
  EXPECT_EQ(place.Width(), kPicker.cx);
  EXPECT_EQ(place.Height(), kPicker.cy);
  Click(kPickerButtonId);

  for (int category = 0; category < kCategoryCount; ++category) {
    const int count = static_cast<int>(names[category].size());
    ASSERT_EQ(count, kConverterPickerCounts[category]) << category;
    // Each category is checked at its first, middle and last row.
    for (int row : {0, count / 2, count - 1}) {
      SCOPED_TRACE(std::to_string(category) + "/" + std::to_string(row));
      Click(kPickerButtonId);
      ASSERT_TRUE(win::IsWindowVisible(Picker().Handle()));
      // The picker button reads checked while the picker is open and unchecked after a pick.
      EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_CHECKED);
      HoverCategory(category);
      BringRow(category, row);
      ClickOn(Picker().ProfileButton(category, row)->Handle());
      EXPECT_FALSE(win::IsWindowVisible(Picker().Handle()));
      EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
      EXPECT_EQ(CurrentCategory, category);
      EXPECT_EQ(CurrentProfileIndex, row);
      // The button names the profile the row's picture names, and the job
      // now targets that category.
      EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).TooltipText(), names[category][row]);
      // A pick also moves the loaded job to the picked category.
      EXPECT_EQ(GetJobAt(0).category, category);
    }
  }
  std::string stored;
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "CurrentFormat", stored));
  // The registry holds the last category picked, which the loop leaves at kCategoryCount - 1.
  EXPECT_EQ(stored, std::to_string(kCategoryCount - 1));
}

TEST_F(CompanionsTest, AProfileFileThatDisagreesWithThePickersRowsGetsNoPickerAndSaysWhy) {
  // One iPod profile fewer than the picker has rows (and pictures).
  const std::string folder = GetProfileFolder();
  std::string text = RunAndRead("cat '" + folder + "format.xml'");
  // The first profile line after "<ipod>" is erased from "<profile " up to its line end. The
  // newline stays, so the file keeps its shape.
  const auto first = text.find("<profile ", text.find("<ipod>"));
  ASSERT_NE(first, std::string::npos);
  text.erase(first, text.find('\n', first) - first);
  TempFolder shortened;
  shortened.Write("format.xml", text);
  shortened.Write("profile.xml", RunAndRead("cat '" + folder + "profile.xml'"));
  // The shortened folder is in force only while the window opens and builds its picker, then
  // cleared.
  SetProfileFolder(shortened.Path().string());
  OpenWindow();
  SetProfileFolder("");
  EXPECT_EQ(window_->ProfilePicker(), nullptr);
  // The stated reason names the category and both counts.
  EXPECT_NE(window_->PickerError().find("\"ipod\" lists 12 profiles, the picker holds 13 rows"), std::string::npos)
      << window_->PickerError();
  ASSERT_EQ(boxes_->seen.size(), 1u);
  EXPECT_EQ(boxes_->seen[0].caption, "Error");
  EXPECT_NE(boxes_->seen[0].text.find(window_->PickerError()), std::string::npos);
  // The button opens nothing and stays released.
  Click(kPickerButtonId);
  EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
}

TEST_F(CompanionsTest, TheSettingsButtonDocksThePanelAndItsChoicesReachTheConvertedFile) {
  OpenWindow();
  Add({Clip("sized.avi")});
  ASSERT_NE(window_->SettingsPanel(), nullptr);
  const win::WindowHandle panel = window_->SettingsPanel()->Handle();
  EXPECT_FALSE(win::IsWindowVisible(panel));
  Click(kSettingsId);
  ASSERT_TRUE(win::IsWindowVisible(panel));
  const win::Rect main = win::GetWindowRect(window_->Handle());
  const win::Rect docked = win::GetWindowRect(panel);
  EXPECT_EQ(docked.left, main.right);
  EXPECT_EQ(docked.top, main.top);
  EXPECT_EQ(docked.Height(), main.Height());

  const auto& sizes = ProfileOptionLists.ValuesOf(kOptionVideoSize);
  ASSERT_GE(sizes.size(), 2u);
  // The size after the selected one, wrapping to 0. For example, with three sizes and 2 selected,
  // index 0 is picked.
  const int size = (ProfileOptionLists.SelectionOf(kOptionVideoSize) + 1) % static_cast<int>(sizes.size());
  const int rate = FurthestValue(kOptionAudioBitRate);
  ASSERT_GE(rate, 0);
  const std::string sizeText = sizes[size];
  const double kbits = std::atof(ProfileOptionLists.ValuesOf(kOptionAudioBitRate)[rate].c_str());
  PickInPanel(kOptionVideoSize, size);
  PickInPanel(kOptionAudioBitRate, rate);
  EXPECT_EQ(window_->QuickCombo(kVideoSizeId).GetCurSel(), size) << "the quick combo follows";
  // The quick combo lists bit rates in the reverse order of the panel: panel index r shows as 4 -
  // r, so panel 0 is quick 4.
  EXPECT_EQ(window_->QuickCombo(kAudioBitRateId).GetCurSel(), 4 - rate);

  Click(kStartId);
  ASSERT_EQ(window_->JobListCtrl().GetItemText(0, 5), "Complete");
  const std::string output = GetJobAt(0).outputPath;
  // "640x480" becomes "640,480", the form Probe reports.
  const std::string expectedSize = sizeText.substr(0, sizeText.find('x')) + "," + sizeText.substr(sizeText.find('x') + 1);
  EXPECT_EQ(Probe(output, "v:0", "width,height"), expectedSize) << sizeText;
  const double measured = std::atof(Probe(output, "a:0", "bit_rate").c_str()) / 1000.0;
  // The measured audio bit rate must be within 25 % of the one asked for.
  EXPECT_NEAR(measured, kbits, kbits * 0.25) << "asked " << kbits << " kbit/s";

  // The button hides it again.
  Click(kSettingsId);
  EXPECT_FALSE(win::IsWindowVisible(panel));
}

TEST_F(CompanionsTest, APanelChangeDuringAJobLeavesThatJobsOutputAsItStarted) {
  OpenWindow();
  Add({Clip("steady.avi", 6.0)});
  Click(kSettingsId);
  // A copy, so the job's values from before the run can be compared after it.
  const CONVERT_PARAM before = GetJobAt(0);
  const auto& sizes = ProfileOptionLists.ValuesOf(kOptionVideoSize);
  ASSERT_GE(sizes.size(), 2u);
  const int other = (ProfileOptionLists.SelectionOf(kOptionVideoSize) + 1) % static_cast<int>(sizes.size());
  const int rate = FurthestValue(kOptionAudioBitRate);
  DuringJob during(*window_);
  // The panel picks are made while the job converts.
  during.Then([&] {
    PickInPanel(kOptionVideoSize, other);
    PickInPanel(kOptionAudioBitRate, rate);
  });
  Click(kStartId);
  ASSERT_TRUE(during.ranMidJob);
  ASSERT_EQ(window_->JobListCtrl().GetItemText(0, 5), "Complete");
  // Both the job record and the written file keep the size the job started with.
  EXPECT_EQ(GetJobAt(0).outputWidth, before.outputWidth);
  EXPECT_EQ(GetJobAt(0).outputHeight, before.outputHeight);
  EXPECT_DOUBLE_EQ(GetJobAt(0).audioBitRate, before.audioBitRate);
  EXPECT_EQ(Probe(GetJobAt(0).outputPath, "v:0", "width,height"),
            std::to_string(before.outputWidth) + "," + std::to_string(before.outputHeight));
  EXPECT_TRUE(Plays(GetJobAt(0).outputPath));
}

TEST_F(CompanionsTest, ThePanelShowsEachClickedJobsOwnValuesAndAChangeReachesThatJobAlone) {
  OpenWindow();
  Add({Clip("first.avi"), Clip("second.avi")});
  ASSERT_EQ(JobList.Size(), 2);
  Click(kSettingsId);
  ASSERT_TRUE(win::IsWindowVisible(window_->SettingsPanel()->Handle()));
  // Clicks a row at x = 200 on its vertical middle, pumps, and requires that row to become
  // current.
  auto clickRow = [&](int row) {
    const win::Rect cell = window_->JobListCtrl().GetItemRect(row);
    ClickAt(win::ClientToScreen(window_->JobListCtrl().Handle(), {200, (cell.top + cell.bottom) / 2}));
    Pump();
    ASSERT_EQ(CurrentJobIndex, row);
  };
  auto shown = [&](int code) { return window_->SettingsPanel()->RowOf(code)->GetCurSel(); };

  const int sizes = static_cast<int>(ProfileOptionLists.ValuesOf(kOptionVideoSize).size());
  ASSERT_GE(sizes, 3);
  const int madeSize = ProfileOptionLists.SelectionOf(kOptionVideoSize);
  const int madeRate = ProfileOptionLists.SelectionOf(kOptionAudioBitRate);
  // Offsets of +1 and +2 modulo the count give two sizes that differ from madeSize and from each
  // other. That needs at least three sizes, hence the ASSERT above.
  const int secondSize = (madeSize + 1) % sizes;
  const int firstSize = (madeSize + 2) % sizes;
  const int secondRate = FurthestValue(kOptionAudioBitRate);
  // Also rules out the -1 that FurthestValue gives when no value differs.
  ASSERT_NE(secondRate, madeRate);

  // The second job gets other values than the first.
  clickRow(1);
  PickInPanel(kOptionVideoSize, secondSize);
  PickInPanel(kOptionAudioBitRate, secondRate);
  const CONVERT_PARAM second = GetJobAt(1);

  clickRow(0);
  EXPECT_EQ(shown(kOptionVideoSize), madeSize) << "the first job's own size, not the last choice";
  EXPECT_EQ(shown(kOptionAudioBitRate), madeRate);
  PickInPanel(kOptionVideoSize, firstSize);
  EXPECT_EQ(GetJobAt(1).outputWidth, second.outputWidth) << "the change reached the first job alone";

  clickRow(1);
  EXPECT_EQ(shown(kOptionVideoSize), secondSize);
  EXPECT_EQ(shown(kOptionAudioBitRate), secondRate);
  clickRow(0);
  EXPECT_EQ(shown(kOptionVideoSize), firstSize);
  EXPECT_EQ(shown(kOptionAudioBitRate), madeRate);

  // A change on the second job leaves the first job's record as it was and
  // takes no value of the first job's (its size stays its own).
  const CONVERT_PARAM first = GetJobAt(0);
  clickRow(1);
  const int channels = static_cast<int>(ProfileOptionLists.ValuesOf(kOptionAudioChannels).size());
  ASSERT_GE(channels, 2);
  const int otherChannels = (shown(kOptionAudioChannels) + 1) % channels;
  PickInPanel(kOptionAudioChannels, otherChannels);
  // The channels field is the drop-down index plus one: index 0 means 1 channel.
  EXPECT_EQ(GetJobAt(1).channels, otherChannels + 1);
  EXPECT_EQ(GetJobAt(1).outputWidth, second.outputWidth);
  EXPECT_EQ(GetJobAt(1).outputHeight, second.outputHeight);
  EXPECT_DOUBLE_EQ(GetJobAt(1).audioBitRate, second.audioBitRate);
  const std::string secondSizeText = std::to_string(second.outputWidth) + "x" + std::to_string(second.outputHeight);
  EXPECT_NE(GetJobAt(1).summaryText.find(secondSizeText), std::string::npos) << GetJobAt(1).summaryText;
  const CONVERT_PARAM& firstNow = GetJobAt(0);
  EXPECT_EQ(firstNow.outputWidth, first.outputWidth);
  EXPECT_EQ(firstNow.outputHeight, first.outputHeight);
  EXPECT_EQ(firstNow.channels, first.channels);
  EXPECT_DOUBLE_EQ(firstNow.audioBitRate, first.audioBitRate);
  EXPECT_EQ(firstNow.sampleRate, first.sampleRate);
  EXPECT_EQ(firstNow.summaryText, first.summaryText);

  // An index that names no job: the profile's choices, no job changed, nothing raised.
  const CONVERT_PARAM secondNow = GetJobAt(1);
  // -1 and 2 both name no job, since the list holds two.
  for (int index : {-1, 2}) {
    CurrentJobIndex = index;
    EXPECT_NO_THROW(window_->RefreshSettingsPanel());
    EXPECT_EQ(shown(kOptionVideoSize), ProfileOptionLists.SelectionOf(kOptionVideoSize));
    EXPECT_NO_THROW(PickInPanel(kOptionVideoSize, madeSize));
    EXPECT_EQ(GetJobAt(0).outputWidth, first.outputWidth);
    EXPECT_EQ(GetJobAt(1).outputWidth, secondNow.outputWidth);
  }
}

TEST_F(CompanionsTest, ThePreviewDrawsTheCurrentRowsSourceAndIsReleasedWithTheWindow) {
  // The folder is allocated once and never deleted, so the clip stays on disk for the rest of the
  // process.
  static TempFolder* folder = new TempFolder;
  const std::string twoColours = MakeTwoColourClip(folder->Path(), "colours.mp4", "-c:v libx264 -preset ultrafast -c:a aac");
  ASSERT_FALSE(twoColours.empty());
  OpenWindow();
  Add({twoColours, Clip("second.avi")});
  window_->SelectJob(0, 1);
  Click(kPlayId);
  SourcePreview& preview = window_->Preview();
  ASSERT_NE(preview.Graph(), nullptr);
  EXPECT_EQ(preview.PreviewJobIndex(), 0);
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kPreviewPictureId)));
  EXPECT_FALSE(win::IsWindowVisible(window_->Item(kPreviewFadeId)));

  auto picture = QueryAs<IPreviewPicture>(preview.Graph()->VideoRenderer());
  ASSERT_TRUE(picture);
  ULONG frames = 0;
  // Waits until at least three frames are drawn, pumping and sleeping 10 ms between checks. A
  // failing GetFrameCount or the kGuard deadline also ends the wait.
  for (auto until = std::chrono::steady_clock::now() + kGuard;
       picture->GetFrameCount(&frames) == S_OK && frames < 3 && std::chrono::steady_clock::now() < until;) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(frames, 3u);
  preview.Invalidate(false);
  Pump();
  const win::Bitmap shot = win::CaptureWindow(window_->Handle());
  // The picture is sampled at points 30 and 100 px down. The checks expect red in the top half and
  // blue in the bottom half.
  const win::COLORREF top = shot.PixelColor(kPreviewPicture.left + 90, kPreviewPicture.top + 30);
  const win::COLORREF bottom = shot.PixelColor(kPreviewPicture.left + 90, kPreviewPicture.top + 100);
  EXPECT_GT(win::GetRValue(top), 200) << std::hex << top;
  EXPECT_LT(win::GetBValue(top), 60) << std::hex << top;
  EXPECT_GT(win::GetBValue(bottom), 200) << std::hex << bottom;
  EXPECT_LT(win::GetRValue(bottom), 60) << std::hex << bottom;
  Shoot("preview-playing");

  Click(kPauseId);
  EXPECT_TRUE(preview.Graph()->IsPaused());
  Click(kPlayId);
  EXPECT_TRUE(preview.Graph()->IsRunning());
  Click(kStopPreviewId);
  EXPECT_TRUE(preview.Graph()->IsStopped());

  // A click on the other row: the old preview goes, Play shows that row.
  const win::Rect cell = window_->JobListCtrl().GetItemRect(1);
  ClickAt(win::ClientToScreen(window_->JobListCtrl().Handle(), {200, (cell.top + cell.bottom) / 2}));
  Pump();
  ASSERT_EQ(CurrentJobIndex, 1);
  EXPECT_EQ(preview.Graph(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kPreviewFadeId)));
  Click(kPlayId);
  ASSERT_NE(preview.Graph(), nullptr);
  EXPECT_EQ(preview.PreviewJobIndex(), 1);

  // Start takes the source: the preview goes, the fading picture is back.
  window_->JobListCtrl().SetCheck(0, false);
  window_->JobListCtrl().SetCheck(1, false);
  Click(kStartId);
  EXPECT_EQ(preview.Graph(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(window_->Item(kPreviewFadeId)));

  // The live COM object count is taken with no preview running. After the window goes, the count
  // must be back at or below it.
  const long withoutPreview = CUnknown::LiveObjects();
  Click(kPlayId);
  ASSERT_NE(preview.Graph(), nullptr);
  EXPECT_GT(CUnknown::LiveObjects(), withoutPreview);
  window_.reset();
  // What stays is process-wide (the media classes registered once), never
  // the preview's graph.
  EXPECT_LE(CUnknown::LiveObjects(), withoutPreview) << "the window left its preview graph behind";
}

TEST_F(CompanionsTest, TheAboutButtonShowsTheApplicationTitle) {
  OpenProgramWindow();
  std::string title;
  bool shot = false;
  EveryPass hand;
  // The step runs inside the About box's modal loop, opened by the click below. It waits until the
  // box is visible, then records the title, saves a screenshot and clicks OK.
  hand.Run([&] {
    CAboutDlg* about = VisibleTopLevel<CAboutDlg>();
    if (!about) return false;
    title = about->TitleText();
    shot = win::CaptureWindow(about->Handle()).SavePng(win::ProgramFolder().parent_path() / "screenshots" /
                                                       "converter" / "about-from-main-window.png");
    ClickScreen(AppCentre(about->Item(app::IDOK)));
    return true;
  });
  Click(kAboutId);
  EXPECT_EQ(title, AppTitle);
  EXPECT_EQ(title, std::string(ProductName) + " Version " + ProductVersion);
  EXPECT_TRUE(shot);
  // By the time Click returns, the About box has closed.
  EXPECT_EQ(VisibleTopLevel<CAboutDlg>(), nullptr);
}

struct CountdownCase {
  const char* name;
  int pressAt;     // the count at which a button is pressed; -1: none
  int button;      // IDOK or IDCANCEL
  bool refused;    // the power manager says no
  // How many times PowerOff is expected to be called.
  int powerCalls;
  const char* told;  // what the box after it says; empty: no box
};

class Countdown : public CompanionsTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, TheQueuesEndWithTheBoxTickedCountsDownThenPowersOffUnlessStopped) {
  const CountdownCase& c = GetParam();
  // The fake reports success unless refused, and a reason text only when refused.
  auto power = std::make_shared<FakePowerManager>(
      win::PowerOffAnswer{!c.refused, c.refused ? "the login manager refused" : ""});
  win::SetPowerManager(power);
  // ShutDownInUse = "1" has the power-off box ticked when the window opens.
  ShutDownInUse = "1";
  OpenProgramWindow();
  ASSERT_TRUE(window_->IsShutDownChecked());
  // One job, not ticked: the queue ends at once, with a current job.
  Add({Clip("quick.avi")});
  window_->JobListCtrl().SetCheck(0, false);

  auto clock = std::make_shared<FakeClock>();
  // With the fake clock on the queue, the countdown ticks only when the hand advances time.
  win::MessageLoop::ForCurrentThread().Queue()->SetClock(clock);
  std::vector<std::string> counts;
  std::vector<std::string> told;
  bool pressed = false;
  EveryPass hand;
  hand.Run([&] {
    if (CShutDownDlg* countdown = VisibleTopLevel<CShutDownDlg>()) {
      const std::string count = win::GetWindowText(countdown->Item(CShutDownDlg::kCountId));
      // Each new count text is recorded once. Time then moves on by one countdown tick, so every
      // count appears.
      if (counts.empty() || counts.back() != count) {
        counts.push_back(count);
        // At the chosen count the button is pressed once, and time moves by only one timer period.
        if (c.pressAt >= 0 && countdown->SecondsLeft() == c.pressAt && !pressed) {
          pressed = true;
          ClickScreen(AppCentre(countdown->Item(c.button)));
          clock->Advance(std::chrono::milliseconds(EveryPass::kPeriodMs));
          return false;
        }
        clock->Advance(std::chrono::milliseconds(CShutDownDlg::kTickMs));
        return counts.size() > 12;  // runaway
      }
    } else if (MessageBoxDlg* box = VisibleTopLevel<MessageBoxDlg>()) {
      told.push_back(box->MessageText());
      ClickScreen(AppCentre(box->Item(MessageBoxDlg::kFirstButtonId)));
      return true;
    }
    // Time moves on only by this hand: enough for its own next step.
    clock->Advance(std::chrono::milliseconds(EveryPass::kPeriodMs));
    return false;
  });
  clock->Advance(std::chrono::milliseconds(EveryPass::kPeriodMs));  // the hand's first step
  Click(kStartId);
  Pump();
  EXPECT_EQ(power->calls, c.powerCalls);
  if (c.pressAt < 0) {
    // "0" shows only for the moment the box takes to end.
    const std::vector<std::string> ticks{"9", "8", "7", "6", "5", "4", "3", "2", "1"};
    ASSERT_GE(counts.size(), ticks.size());
    EXPECT_EQ(std::vector<std::string>(counts.begin(), counts.begin() + 9), ticks);
  } else {
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), "9");
    EXPECT_EQ(counts.back(), std::to_string(c.pressAt));
  }
  // The fixture's own hand may answer a box before this one does.
  for (const SeenBox& box : boxes_->seen) told.push_back(box.text);
  // An empty told string means no box is expected.
  if (*c.told) {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
  } else {
    EXPECT_TRUE(told.empty()) << told.front();
  }
  // A queue that ends in the countdown never shows the finish message.
  EXPECT_FALSE(boxes_->Saw(kFinishConversionText));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Countdown,
    ::testing::Values(CountdownCase{"RunsOutAndPowersOff", -1, app::IDOK, false, 1, ""},
                      CountdownCase{"OkPowersOffAtOnce", 6, app::IDOK, false, 1, ""},
                      CountdownCase{"CancelStaysOnAndSaysSo", 4, app::IDCANCEL, false, 0, kPowerOffCancelledText},
                      CountdownCase{"ARefusalStaysOnAndSaysSo", -1, app::IDOK, true, 1, kPowerOffFailedText}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mainwintest
