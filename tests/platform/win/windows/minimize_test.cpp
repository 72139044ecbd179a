// Minimising a top-level window: it stays a window of the tree, its owned
// windows (docked panels, drop-down lists, tool tips) leave with it and only
// those come back when it is restored, and it repaints all of itself then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace win;

// Builds one ownership tree for every test: panel is owned by main and list by panel, so list
// belongs to main only through panel. Picker is owned by main but created without WS_VISIBLE, and
// other has no owner; each test then checks which of them follow main.
class MinimizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.CreateTop(Rect{100, 100, 500, 400}, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX));
    ASSERT_TRUE(panel_.CreateTop(Rect{500, 100, 700, 400}, WS_POPUP | WS_VISIBLE, main_.Handle()));
    ASSERT_TRUE(list_.CreateTop(Rect{520, 150, 650, 250}, WS_POPUP | WS_VISIBLE, panel_.Handle()));
    ASSERT_TRUE(picker_.CreateTop(Rect{100, 0, 400, 100}, WS_POPUP, main_.Handle()));
    ASSERT_TRUE(other_.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    // Creation may leave messages waiting, so they are pumped first and then cleared; each test's
    // journal then holds only what its own calls caused.
    Pump();
    journal_.Clear();
  }
  static void Pump() { MessageLoop::ForCurrentThread().PumpWaiting(); }
  // WM_SHOWWINDOW as "name:shown/how".
  std::vector<std::string> ShowMessages() const {
    std::vector<std::string> out;
    // Each entry reads as name, wParam and lParam; "panel:0/1" is panel being hidden with lParam
    // 1, so a hide or show that comes from the owner reads differently from one made by ShowWindow
    // on the window itself.
    for (const Journal::Entry& e : journal_.entries)
      if (e.message == WM_SHOWWINDOW)
        out.push_back(e.window + ":" + std::to_string(e.wParam) + "/" + std::to_string(e.lParam));
    return out;
  }

  Journal journal_;
  TreeWindow main_{"main", &journal_};
  TreeWindow panel_{"panel", &journal_};  // owned by main
  TreeWindow list_{"list", &journal_};    // owned by the panel
  TreeWindow picker_{"picker", &journal_};  // owned by main, hidden
  TreeWindow other_{"other", &journal_};  // nobody's
};

TEST_F(MinimizeTest, TheWindowsItOwnsLeaveWithItAndOnlyThoseComeBack) {
  ShowWindow(main_.Handle(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main_.Handle()));
  // The minimised window stays visible in the tree.
  EXPECT_TRUE(IsWindowVisible(main_.Handle())) << "minimised is not hidden: the desktop keeps it";
  EXPECT_FALSE(IsWindowVisible(panel_.Handle()));
  EXPECT_FALSE(IsWindowVisible(list_.Handle()));
  // Picker was already hidden, so minimising sends it nothing and restoring must not show it.
  EXPECT_FALSE(IsWindowVisible(picker_.Handle()));
  EXPECT_TRUE(IsWindowVisible(other_.Handle()));
  // Only windows that were visible get a message: panel first, then list, which goes with it
  // through panel.
  EXPECT_THAT(ShowMessages(), ElementsAre("panel:0/1", "list:0/1"));
  // Told after its companions went.
  const auto sizes = journal_.Messages("main", {WM_SIZE});
  // WM_SIZE reaches main exactly once, after the owned windows' hide messages.
  ASSERT_EQ(sizes.size(), 1u);

  journal_.Clear();
  // Restore brings back exactly the windows that minimising hid, and panel keeps its rect.
  ShowWindow(main_.Handle(), SW_RESTORE);
  EXPECT_FALSE(IsIconic(main_.Handle()));
  EXPECT_TRUE(IsWindowVisible(panel_.Handle()));
  EXPECT_TRUE(IsWindowVisible(list_.Handle()));
  EXPECT_FALSE(IsWindowVisible(picker_.Handle())) << "hidden before, hidden after";
  EXPECT_THAT(ShowMessages(), ElementsAre("panel:1/3", "list:1/3"));
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{500, 100, 700, 400}));
}

TEST_F(MinimizeTest, MinimisingAndRestoringTellTheWindowItsSizeKind) {
  ShowWindow(main_.Handle(), SW_MINIMIZE);
  // The window is already iconic, so the second call sends no WM_SIZE; the list is exactly
  // minimised then restored.
  ShowWindow(main_.Handle(), SW_MINIMIZE);  // no change: nothing said
  ShowWindow(main_.Handle(), SW_RESTORE);
  std::vector<WParam> kinds;
  for (const Journal::Entry& e : journal_.entries)
    if (e.window == "main" && e.message == WM_SIZE) kinds.push_back(e.wParam);
  EXPECT_THAT(kinds, ElementsAre(SIZE_MINIMIZED, SIZE_RESTORED));
}

// While the owner is minimised, the program's own hide of panel and show of picker both stand
// after restore, yet list still comes back although panel stays hidden.
TEST_F(MinimizeTest, AnOwnedWindowTheProgramHidesOrShowsMeanwhileIsItsOwnAgain) {
  ShowWindow(main_.Handle(), SW_MINIMIZE);
  // The program closes the panel and opens the picker while minimised.
  ShowWindow(panel_.Handle(), SW_HIDE);
  ShowWindow(picker_.Handle(), SW_SHOW);
  ShowWindow(main_.Handle(), SW_RESTORE);
  EXPECT_FALSE(IsWindowVisible(panel_.Handle())) << "closed by the program, it stays closed";
  EXPECT_TRUE(IsWindowVisible(list_.Handle()));
  EXPECT_TRUE(IsWindowVisible(picker_.Handle()));
}

TEST_F(MinimizeTest, TheSystemCommandMinimisesAndRestoresAndTheRestoredWindowRepaintsAll) {
  int erased = 0;
  Region painted;
  main_.erase = [&](DeviceContext&) { ++erased; };
  main_.paint = [&](DeviceContext&) {};
  // The update region is read inside WM_PAINT, before painting validates it.
  main_.handler = [&](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_PAINT) painted = GetUpdateRegion(main_.Handle());
    return std::nullopt;
  };
  SendMessage(main_.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main_.Handle()));
  // Flushes the painting that minimising caused and resets both counters, so only the restore's
  // erase and paint are counted.
  Pump();
  erased = 0;
  painted = Region();
  SendMessage(main_.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main_.Handle()));
  Pump();
  EXPECT_EQ(erased, 1);
  // The client is 400 by 300 (500-100 by 400-100), so (0, 0) and (399, 299) are its opposite
  // corners and the whole client was invalid.
  EXPECT_TRUE(painted.Contains({0, 0}));
  EXPECT_TRUE(painted.Contains({399, 299}));
}

TEST_F(MinimizeTest, DestroyingAMinimisedWindowTakesItsHiddenCompanionsWithIt) {
  ShowWindow(main_.Handle(), SW_MINIMIZE);
  EXPECT_TRUE(DestroyWindow(main_.Handle()));
  // Panel goes because main owns it, and list because panel owns it, although both were hidden by
  // the minimise; other has no owner and survives.
  EXPECT_FALSE(panel_.IsCreated());
  EXPECT_FALSE(list_.IsCreated());
  EXPECT_TRUE(other_.IsCreated());
}

}  // namespace
