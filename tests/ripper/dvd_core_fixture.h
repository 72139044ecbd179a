#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/wnd.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_messages.h"
#include "ripper/dvd_mpc_core.h"
#include "tests/platform/devices/fake_dvd_drive.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"
#include "tests/ripper/fake_dvd_graph.h"

// A navigation core on a fake graph, hosted by a plain headless window.
class DvdCoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    host = std::make_unique<app::Wnd>();
    ASSERT_TRUE(host->CreateEx("", "", win::WS_POPUP, 0, win::Rect::FromSize(10, 10, 320, 240), 0));
    liveBefore = CUnknown::LiveObjects();
  }
  void TearDown() override {
    core.reset();
    s->clock.Reset();  // the graph's own reference
    EXPECT_EQ(CUnknown::LiveObjects(), liveBefore) << "the core left graph objects behind";
    host.reset();
    win::SetDisplayBackend(nullptr);
  }

  DvdCoreServices Services() {
    DvdCoreServices services;
    services.graphs = &source;
    services.messages = &messages;
    services.clock.milliseconds = &ms;
    services.clock.adviseThread = false;
    // A region change reaches only the fake drives below.
    services.drives = [this] { return drives; };
    services.openDrive = FakeDvdDriveOpener(drive);
    return services;
  }
  void Make(IDvdMpcCallback* withOwner) {
    core = std::make_unique<CDvdMpcCore>(withOwner, host->Handle(), Services());
  }
  // An opened disc, stopped, with the log emptied.
  void Open() {
    Make(&owner);
    core->SetDvdPath("/discs/movie");
    ASSERT_TRUE(core->Init());
    s->log.clear();
  }
  // Brings the open core into a state through its own commands.
  void Reach(int state, bool still = false) {
    switch (state) {
      case CDvdMpcCore::kStatePlaying:
        ASSERT_TRUE(SUCCEEDED(core->Play()));
        break;
      case CDvdMpcCore::kStateFrameStepping:
        ASSERT_TRUE(SUCCEEDED(core->Play()));
        ASSERT_TRUE(core->FrameStep());
        break;
      case CDvdMpcCore::kStatePaused:
        ASSERT_TRUE(SUCCEEDED(core->Play()));
        ASSERT_TRUE(core->Pause());
        break;
      case CDvdMpcCore::kStateScanning:
        ASSERT_TRUE(SUCCEEDED(core->Play()));
        ASSERT_TRUE(core->FastForward());
        break;
      default:
        break;
    }
    if (still) Deliver(EC_DVD_STILL_ON, 1);
    ASSERT_EQ(core->State(), state);
    s->log.clear();
  }
  // Hands the core one event as its host window would.
  void Deliver(LONG code, LONG_PTR p1 = 0, LONG_PTR p2 = 0) {
    s->Queue(code, p1, p2);
    core->HandleGraphEvents();
  }
  void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  const std::vector<std::string>& Log() const { return s->log; }

  FakeMilliseconds ms;
  FakeDvdGraphSource source;
  std::shared_ptr<FakeDvdGraphState> s = source.state;
  FakeMessagePort messages{s};
  RecordingOwner owner{s};
  std::vector<devices::OpticalDrive> drives;  // none: every disc is a folder or an image
  std::shared_ptr<FakeDvdDriveState> drive = std::make_shared<FakeDvdDriveState>();
  std::unique_ptr<app::Wnd> host;
  std::unique_ptr<CDvdMpcCore> core;
  long liveBefore = 0;
};

using Calls = std::vector<std::string>;
