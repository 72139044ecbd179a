/*
 * Checks that only top-level windows take an icon, and that both the icon and the window text
 * notify the display backend. A backend subclass counts its TopLevelChanged calls; the test
 * installs it globally, reads the count before each change and expects it to grow. The windows
 * live in an inner block, so they are destroyed before the backend is removed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/window_tree.h"

namespace {

using namespace win;

// Tells which top-levels changed, as the real display is told.
class WatchingBackend : public HeadlessBackend {
 public:
  int changes = 0;
  // Only a count is kept, because creating windows may call this too; tests compare it against a
  // snapshot and never against a fixed number.
  void TopLevelChanged(WindowHandle) override { ++changes; }
};

TEST(WindowIcon, ATopLevelKeepsItsIconAndTheDisplayIsTold) {
  auto backend = std::make_shared<WatchingBackend>();
  SetDisplayBackend(backend);
  {
    Window top;
    CreateParams params;
    params.className = "IconTop";
    params.style = WS_POPUP;
    params.rect = Rect{0, 0, 100, 100};
    ASSERT_TRUE(top.Create(params));
    Window child;
    params.style = WS_CHILD;
    params.parent = top.Handle();
    ASSERT_TRUE(child.Create(params));

    auto icon = std::make_shared<const Bitmap>(16, 16);
    const int before = backend->changes;
    EXPECT_TRUE(SetWindowIcon(top.Handle(), icon));
    EXPECT_EQ(GetWindowIcon(top.Handle()), icon);
    EXPECT_GT(backend->changes, before);
    // A WS_CHILD window refuses the icon, and its icon stays null.
    EXPECT_FALSE(SetWindowIcon(child.Handle(), icon)) << "only top-levels show an icon";
    EXPECT_EQ(GetWindowIcon(child.Handle()), nullptr);

    // Its text, the desktop's name for it, tells the display too.
    const int named = backend->changes;
    SetWindowText(top.Handle(), "Velk Video Converter");
    EXPECT_GT(backend->changes, named);
    DestroyWindow(top.Handle());
  }
  // Detaches the backend so later tests in the process do not notify it.
  SetDisplayBackend(nullptr);
}

}  // namespace
