// Tool tips, popup menus and the image button kit.

#include <gtest/gtest.h>

#include "platform/app/image_button.h"
#include "platform/app/popup_menu.h"
#include "platform/app/tooltip.h"
#include "platform/win/drawing/paint.h"
#include "tests/support/app_fixture.h"
#include "tests/support/later_hand.h"
#include "tests/support/list_view_hand.h"

namespace {

using namespace app;

// Creates a dialog with two plain buttons, 1 and 2, plus two ImageButtons with ids 3 and 4. Each
// ImageButton is bound before its layout item is added and before the dialog is created.
class KitTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dialog_.SetLayout(Layout({100, 100, 500, 400}, {
                                                       {1, "Button", {10, 10, 90, 34}, win::WS_VISIBLE, "tool"},
                                                       {2, "Button", {10, 50, 90, 74}, win::WS_VISIBLE, "other"},
                                                   }));
    dialog_.BindControl(3, image_);
    dialog_.Layout().items.push_back({3, "Button", {200, 10, 220, 30}, win::WS_VISIBLE, ""});
    dialog_.BindControl(4, check_);
    dialog_.Layout().items.push_back({4, "Button", {200, 50, 216, 66}, win::WS_VISIBLE, ""});
    ASSERT_TRUE(dialog_.CreateModeless());
  }
  // Returns a square bitmap filled with a single colour. It is used as a button picture; 20 pixels
  // matches image button 3.
  static win::Bitmap Solid(win::COLORREF color, int size = 20) {
    win::Bitmap bitmap(size, size);
    bitmap.Fill(color);
    return bitmap;
  }
  static std::vector<win::WindowHandle> Menus() { return ShownMenus(); }
  // Takes the item rectangle as laid out for the popup's actual client width, and returns the
  // centre of that rectangle converted with At.
  win::Point ItemPoint(win::WindowHandle popup, const Menu& menu, int index) {
    const win::Rect r = menu.ItemRect(index, win::GetClientRect(popup).Width());
    return At(popup, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  RecordingDialog dialog_;
  ImageButton image_;
  ImageButton check_;
};

TEST_F(KitTest, ToolTipShowsAfterRestingOnTheToolAndHidesWhenLeaving) {
  ToolTip tip;
  tip.SetDelay(10);
  tip.AddTool(dialog_.Item(1), "Exit program");
  win::RouteMouseMove(Center(dialog_.Item(1)));
  bool gaveUp = false;
  LaterHand guard;
  // A one-minute guard timer, so the loop below ends even if the tip never appears.
  win::SetTimer(guard.Handle(), 1, 60000);
  guard.MapMessage(win::WM_TIMER, [&](WParam, LParam) -> LResult {
    gaveUp = true;
    return 0;
  });
  // Runs messages until either the tip shows or the guard timer fires.
  win::MessageLoop::ForCurrentThread().RunUntil([&] { return tip.IsShowing() || gaveUp; });
  ASSERT_TRUE(tip.IsShowing());
  EXPECT_EQ(tip.ShownTool(), dialog_.Item(1));
  EXPECT_EQ(win::GetWindowText(tip.Handle()), "Exit program");
  win::RouteMouseMove(Center(dialog_.Item(2)));
  // Moving onto another button hides the tip at once.
  EXPECT_FALSE(tip.IsShowing());
  tip.DelTool(dialog_.Item(1));
  // After DelTool, the tool no longer has any text.
  EXPECT_EQ(tip.TextFor(dialog_.Item(1)), "");
}

TEST_F(KitTest, APointerThatLeavesTheToolBeforeTheDelayBringsNoTip) {
  ToolTip tip;
  tip.AddTool(dialog_.Item(1), "Exit program");
  win::RouteMouseMove(Center(dialog_.Item(1)));
  // The pointer leaves for button 2 before any tip appears. Resting there gives no text, because
  // button 2 has no tool.
  EXPECT_EQ(listhand::RestAndReadTip(Center(dialog_.Item(2))), "") << "the pointer rests on another window";
  EXPECT_EQ(listhand::RestAndReadTip(Center(dialog_.Item(1))), "Exit program");
}

class MenuTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Item indexes in menu_: 0 Play/Pause (32783), 1 separator, 2 Navigation (submenu: Next 32774,
    // Previous 32775 greyed), 3 Stop (32773).
    auto navigation = std::make_shared<Menu>();
    navigation->Append(32774, "Next Chapter");
    navigation->Append(32775, "Previous Chapter", MF_GRAYED);
    menu_.Append(32783, "Play/Pause");
    menu_.AppendSeparator();
    menu_.AppendSubmenu("Navigation", navigation);
    menu_.Append(32773, "Stop");
  }
  // The user actions are handed to trigger_ before TrackPopupMenu blocks; the tests expect them to
  // run while the menu is open. The return value is the picked command, or 0 when the menu is
  // cancelled.
  int Track(std::function<void()> user, unsigned flags = TPM_RETURNCMD) {
    trigger_.Then(std::move(user));
    return TrackPopupMenu(menu_, flags, {300, 300}, dialog_.Handle());
  }

  Menu menu_;
  LaterHand trigger_;
};

TEST_F(MenuTest, AClickOnAnItemReturnsItsCommand) {
  // Index 3 is Stop.
  EXPECT_EQ(Track([&] { Click(ItemPoint(Menus().at(0), menu_, 3)); }), 32773);
  EXPECT_TRUE(Menus().empty()) << "the menu is gone after the pick";
}

TEST_F(MenuTest, HoveringASubmenuOpensItAndItsItemsCanBePicked) {
  EXPECT_EQ(Track([&] {
              const win::WindowHandle root = Menus().at(0);
              // Hovering index 2 opens the submenu as a second popup.
              win::RouteMouseMove(ItemPoint(root, menu_, 2));
              const auto menus = Menus();
              ASSERT_EQ(menus.size(), 2u);
              Click(ItemPoint(menus[1], *menu_.SubmenuAt(2), 0));
            }),
            32774);
}

TEST_F(MenuTest, DisabledItemsAndSeparatorsDoNotPickAndEscapeCancels) {
  EXPECT_EQ(Track([&] {
              const win::WindowHandle root = Menus().at(0);
              // Clicking the separator picks nothing; neither does clicking the greyed Previous
              // Chapter.
              Click(ItemPoint(root, menu_, 1));
              win::RouteMouseMove(ItemPoint(root, menu_, 2));
              Click(ItemPoint(Menus().at(1), *menu_.SubmenuAt(2), 1));
              EXPECT_EQ(Menus().size(), 2u) << "still open";
              Key(win::VK_ESCAPE);
              // Two popups are open, so Escape is pressed twice.
              Key(win::VK_ESCAPE);
            }),
            0);
}

TEST_F(MenuTest, AClickOutsideCancels) {
  // The point 5, 5 lies outside the popup, which was opened at 300, 300.
  EXPECT_EQ(Track([&] { Click({5, 5}); }), 0);
}

TEST_F(MenuTest, HomeAndEndGoToTheFirstAndLastItemAndArrowsWrapRound) {
  struct Case {
    const char* name;
    std::vector<unsigned> keys;
    int picked;
  } cases[] = {
      {"End: the last item", {win::VK_END, win::VK_RETURN}, 32773},
      {"End then Home: the first", {win::VK_END, win::VK_HOME, win::VK_RETURN}, 32783},
      {"Up from nothing: the last", {win::VK_UP, win::VK_RETURN}, 32773},
      {"Down past the last: the first", {win::VK_END, win::VK_DOWN, win::VK_RETURN}, 32783},
      {"Up past the separator", {win::VK_END, win::VK_UP, win::VK_UP, win::VK_RETURN}, 32783},
  };
  // Example "Up past the separator": End goes to Stop (3); Up goes to Navigation (2); Up skips the
  // separator (1) and lands on Play/Pause (0), which returns 32783.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Track([&] {
                for (unsigned key : c.keys) Key(key);
              }),
              c.picked);
  }
}

TEST_F(MenuTest, TheKeyAnItemMarksPicksItOrGoesAmongTheItemsThatShareIt) {
  menu_.Clear();
  menu_.Append(1, "&Open");
  menu_.Append(2, "&About...");
  menu_.Append(3, "A&gain");
  menu_.Append(4, "&Also");
  menu_.Append(5, "&Hidden", MF_GRAYED);
  menu_.Append(6, "Fish && &Chips");
  // Only "A&gain" marks G, so one press picks command 3.
  EXPECT_EQ(Track([&] { Key('G'); }), 3) << "one item marks G: picked at once";
  EXPECT_EQ(Track([&] { Key('C'); }), 6) << "\"&&\" is a plain ampersand";
  // "&About..." and "&Also" both mark A. The first press goes to About and the second to Also;
  // Return then picks 4.
  EXPECT_EQ(Track([&] {
              Key('A');
              Key('A');
              Key(win::VK_RETURN);
            }),
            4)
      << "two items mark A: each press goes to the next";
  EXPECT_EQ(Track([&] {
              Key('H');  // a greyed item's key does nothing
              Key('X');  // nor does a key no item marks
              Key(win::VK_ESCAPE);
            }),
            0);
}

TEST_F(MenuTest, OpenedFromTheKeyboardItsFirstItemIsHighlightedAndItsPopupIsTheOwners) {
  win::WindowHandle owner = 0;
  // TPM_FIRSTITEMHOT highlights Play/Pause on opening, so Return alone picks it.
  EXPECT_EQ(Track(
                [&] {
                  owner = win::GetOwner(Menus().at(0));
                  Key(win::VK_RETURN);
                },
                TPM_RETURNCMD | TPM_FIRSTITEMHOT),
            32783);
  EXPECT_EQ(owner, dialog_.Handle());
}

TEST_F(MenuTest, KeysStillHeldWithAltMoveAndPick) {
  EXPECT_EQ(Track([&] {
              // Alt is held around the keys, and moving and picking still work.
              win::RouteKey(win::VK_MENU, true);
              Key(win::VK_DOWN);
              Key(win::VK_RETURN);
              win::RouteKey(win::VK_MENU, false);
            }),
            32783);
}

TEST_F(KitTest, AShownToolTipGoesWithItsToolsWindowWhenThatIsMinimisedAndComesBackWithIt) {
  ToolTip tip;
  tip.AddTool(dialog_.Item(1), "Exit program");
  tip.Show(dialog_.Item(1), Center(dialog_.Item(1)));
  ASSERT_TRUE(tip.IsShowing());
  // The tip's owner is the window that holds the tool.
  EXPECT_EQ(win::GetOwner(tip.Handle()), dialog_.Handle());
  win::ShowWindow(dialog_.Handle(), win::SW_MINIMIZE);
  // Minimising the owner hides the tip; restoring the owner shows it again.
  EXPECT_FALSE(win::IsWindowVisible(tip.Handle()));
  win::ShowWindow(dialog_.Handle(), win::SW_RESTORE);
  EXPECT_TRUE(tip.IsShowing());

  // A tool in another window takes the tip with it.
  Dialog other(Layout({600, 100, 800, 200}, {{7, "Button", {10, 10, 90, 34}, win::WS_VISIBLE, "there"}}));
  ASSERT_TRUE(other.CreateModeless());
  tip.AddTool(other.Item(7), "Elsewhere");
  tip.Show(other.Item(7), Center(other.Item(7)));
  ASSERT_TRUE(tip.IsShowing());
  // Showing the tip for a tool in another dialog moves its owner to that dialog and changes its
  // text.
  EXPECT_EQ(win::GetOwner(tip.Handle()), other.Handle());
  EXPECT_EQ(win::GetWindowText(tip.Handle()), "Elsewhere");
}

TEST_F(MenuTest, KeysMoveAndPick) {
  EXPECT_EQ(Track([&] {
              Key(win::VK_DOWN);  // Play/Pause
              Key(win::VK_DOWN);  // past the separator to Navigation
              // Right opens the Navigation submenu; Return picks its first item, Next Chapter.
              Key(win::VK_RIGHT);
              Key(win::VK_RETURN);
            }),
            32774);
}

TEST_F(MenuTest, WithoutReturnCmdThePickIsPostedToTheOwner) {
  // Without TPM_RETURNCMD the call returns 1 rather than the command, and the command is posted to
  // the owner instead.
  EXPECT_EQ(Track([&] { Click(ItemPoint(Menus().at(0), menu_, 0)); }, TPM_LEFTALIGN), 1);
  // Pumping delivers the posted command, which the dialog then records under 32783 with code 0.
  Pump();
  EXPECT_EQ(dialog_.CountOf(32783, 0), 1);
}

TEST_F(MenuTest, ChecksAndStatesAreFoundInSubmenus) {
  EXPECT_TRUE(menu_.CheckItem(32774, true));
  // CheckItem finds 32774 inside the submenu.
  EXPECT_TRUE(menu_.SubmenuAt(2)->Items()[0].flags & MF_CHECKED);
  EXPECT_TRUE(menu_.EnableItem(32775, true));
  EXPECT_FALSE(menu_.SubmenuAt(2)->Items()[1].flags & MF_GRAYED);
  // Id 1 is in neither menu, so CheckItem returns false.
  EXPECT_FALSE(menu_.CheckItem(1, true));
}

TEST_F(KitTest, ImageButtonShowsTheHoverPictureAndLeavesTheKeyColourOut) {
  // The out picture is blue, and blue is also the key colour, so none of it is drawn; the hover
  // picture is red.
  image_.SetBitmaps(Solid(win::RGB(255, 0, 0)), std::nullopt, Solid(win::RGB(0, 0, 255)), win::RGB(0, 0, 255));
  image_.DrawTransparent(true);
  image_.SetTooltipText("About");
  Pump();
  const win::Bitmap* surface = win::GetWindowSurface(dialog_.Handle());
  // The dialog's face is sampled at 300, 200, a point no control covers. The point 210, 20 lies
  // inside image button 3, which spans 200 to 220.
  const win::COLORREF face = surface->PixelColor(300, 200);
  EXPECT_EQ(surface->PixelColor(210, 20), face) << "the out picture is all key colour: the dialog shows through";
  win::RouteMouseMove(Center(image_.Handle()));
  EXPECT_TRUE(image_.IsHover());
  Pump();
  EXPECT_EQ(surface->PixelColor(210, 20), win::RGB(255, 0, 0));
  win::RouteMouseMove(Center(dialog_.Item(2)));
  EXPECT_FALSE(image_.IsHover());
  Pump();
  EXPECT_EQ(surface->PixelColor(210, 20), face);
}

TEST_F(KitTest, ImageButtonInCheckBoxModeHasFlippedWhenItsClickArrives) {
  check_.SetCheckBoxMode(true);
  check_.SetBitmaps(Solid(win::RGB(0, 200, 0), 16), std::nullopt, Solid(win::RGB(200, 0, 0), 16), std::nullopt);
  int seen = -1;
  // The handler reads the check state as the click notification arrives; the test expects it to
  // have flipped already.
  dialog_.MapCommand(4, BN_CLICKED, [&] { seen = check_.GetCheck(); });
  ClickWindow(check_.Handle());
  EXPECT_EQ(seen, BST_CHECKED);
  ClickWindow(check_.Handle());
  EXPECT_EQ(seen, BST_UNCHECKED);
  EXPECT_EQ(check_.GetCheck(), BST_UNCHECKED);
}

}  // namespace
