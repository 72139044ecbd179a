#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_task_window.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"
#include "tests/ripper/fake_dvd_disc.h"
#include "tests/ripper/fake_encoders.h"
#include "tests/ripper/rip_port_fakes.h"
#include "tests/ripper/rip_profile_fixture.h"
#include "tests/support/dialog_port_fakes.h"

// The ripper main dialog's logic on a scripted fake disc, the fake ports,
// fake writers and fake frame delivery, with the real profile files and a
// temporary output folder. The disc looks like the DVD fixture: title 1
// 30:00 silent (the main title), title 2 3:10 with two sound tracks and a
// subtitle, title 3 0:10.
class RipDialogTest : public RipProfileTest {
 public:
  static constexpr int kWidth = 352, kHeight = 288;
  static constexpr std::int64_t kFrame = 400'000;

  static std::vector<FakeTitle> FixtureLikeTitles() {
    return {
        {{0, 30, 0, 0}, 3, {}, {}},
        {{0, 3, 10, 0}, 2, {MakeDvdLanguageCode('e', 'n'), MakeDvdLanguageCode('f', 'r')}, {MakeDvdLanguageCode('e', 'n')}},
        {{0, 0, 10, 0}, 1, {MakeDvdLanguageCode('d', 'e')}, {}},
    };
  }

  void SetUp() override {
    RipProfileTest::SetUp();
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    FakeDelivery::Instance() = FakeDelivery{};
    window.watch = [this](int code, int argument) { tasks.emplace_back(code, argument); };
    settings.outPath = out.Path().string();
    settings.format = 0;
    settings.profile = 2;  // iPod Video H.264 320x240
  }
  void TearDown() override {
    window.Attach(nullptr);
    logic.reset();
    disc.reset();
    controls.ReleaseHost();
    win::SetDisplayBackend(nullptr);
    RipProfileTest::TearDown();
  }

  RipDialogServices Services() {
    RipDialogServices services;
    services.core.graphs = &source;
    services.core.messages = &messages;
    services.core.clock.milliseconds = &ms;
    services.core.clock.adviseThread = false;
    services.startDelivery = &FakeDelivery::Start;
    services.writers = &encoders;
    services.volumeLabel = [this](const std::string&) { return volumeLabel; };
    // Real sleeps: the feeder's first wait for data must outlast the test's
    // own steps. Nothing here measures time.
    services.waits = RipWaits::System();
    services.programFolder = "/opt/velk/";
    return services;
  }
  void Make(std::vector<FakeTitle> titles = FixtureLikeTitles(), int mainTitle = 1) {
    disc.reset();  // before the next one hooks the graph
    disc = std::make_unique<FakeDisc>(source.state, std::move(titles), mainTitle);
    logic = std::make_unique<RipDialogLogic>(window.Handle(), RipDialogPorts{list, controls, prompts}, Services(),
                                             settings);
    window.Attach(logic.get());
  }

  void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  // Pumps until `done` (a guard against a hang, not a speed limit).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      Pump();
      std::this_thread::yield();
    }
    return true;
  }
  // The disc starts from its beginning (a new graph) and plays its main title.
  void ReachMainTitle(int mainTitle = 1) {
    disc->domain = 0;
    disc->EnterTitle(mainTitle);
    disc->Tick(1);
    Pump();
  }
  // Opens the disc, runs the fast start and builds the list.
  void OpenAndList(std::vector<FakeTitle> titles = FixtureLikeTitles()) {
    Make(std::move(titles));
    ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
    ReachMainTitle();
    ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
  }
  // Starts the queue and waits for the row's disc to be reopened.
  void StartQueueAt(int row) {
    logic->OnStartRip();
    ASSERT_TRUE(PumpUntil([&] { return list.StatusText(row) == "Loading..."; }));
  }
  // The running title's frames and sound through the registered callbacks.
  void Deliver(int firstFrame, int frames, bool sound = true) {
    FakeDelivery& d = FakeDelivery::Instance();
    std::vector<char> picture(kWidth * kHeight * 3 / 2, 0x50);
    std::vector<char> block(2 * 1920 * 2, 0x01);
    for (int i = firstFrame; i < firstFrame + frames; ++i) {
      const std::int64_t t = 10'000'000 + i * kFrame;
      d.video(kWidth, kHeight, 0, t, picture.data());
      if (sound) d.audio(2, 48000, 1920, t, block.data());
    }
  }
  // Runs the started title: delivers `seconds` of items, ticks the time on
  // to the rip's end, and waits until its writer was closed.
  void RipToEnd(int seconds) {
    ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
    Deliver(0, seconds * 25);
    disc->Tick(logic->State().ripEnd.load());
    ASSERT_TRUE(PumpUntil([&] { return !logic->Ripping(); }));
  }
  // WM_TASK codes as handled, without the progress and disc-ready ones.
  std::vector<std::pair<int, int>> QueueTasks() const {
    std::vector<std::pair<int, int>> queue;
    for (const auto& task : tasks)
      if (task.first != RipDialogLogic::kTaskProgress && task.first != RipDialogLogic::kTaskDiscReady)
        queue.push_back(task);
    return queue;
  }

  TempFolder out;
  FakeMilliseconds ms;
  FakeDvdGraphSource source;
  FakeMessagePort messages{source.state};
  FakeEncoders encoders;
  FakeTitleList list;
  FakeRipControls controls;
  EventLog events;
  FakePrompts prompts{&events};
  std::string volumeLabel = "MY DISC";
  RipSettings settings;
  RipTaskWindow window;
  std::vector<std::pair<int, int>> tasks;
  std::unique_ptr<FakeDisc> disc;
  std::unique_ptr<RipDialogLogic> logic;
};
