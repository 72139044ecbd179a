// What the real DVD graph shows: the menu's highlighted button, subtitles,
// the picture inside the owner window, and the owner's notifications.
#include <gtest/gtest.h>

#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/virtual_clock.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/platform/win/tree_window.h"

namespace {

using dvd_test::GraphUnderTest;
using dvd_test::Recorder;

constexpr win::MessageId kGraphNotify = 2024;

class DvdPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<win::HeadlessBackend>();
    win::SetDisplayBackend(backend_);
    ASSERT_TRUE(graph_.Opened());
    graph_.Deliver();
  }
  void TearDown() override {
    host_.reset();
    win::SetDisplayBackend(nullptr);
  }
  // Waits while the window messages of this thread are handled.
  bool Wait(const std::function<bool()>& done) {
    return graph_.WaitFor([&] {
      win::MessageLoop::ForCurrentThread().PumpWaiting();
      return done();
    });
  }
  ComPtr<IPreviewPicture> Pictures() {
    ComPtr<IFilterGraph> members = QueryAs<IFilterGraph>(graph_.control.Get());
    ComPtr<IBaseFilter> renderer;
    if (members) members->FindFilterByName(L"Video Renderer", renderer.Put());
    return QueryAs<IPreviewPicture>(renderer.Get());
  }
  // The colour of a pixel of the picture last drawn (0xRRGGBB).
  std::uint32_t PictureColour(int x, int y) {
    LONG width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (Pictures()->GetPicture(&width, &height, &pixels) != S_OK || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[std::size_t(y) * width + x] & 0xFFFFFF;
  }
  void MakeHost() {
    host_ = std::make_unique<TreeWindow>("host", &journal_);
    ASSERT_TRUE(host_->CreateTop(win::Rect{0, 0, 550, 322}));
  }

  std::shared_ptr<win::HeadlessBackend> backend_;
  GraphUnderTest graph_;
  Journal journal_;
  std::unique_ptr<TreeWindow> host_;
};

// A window surface's colour (0x00BBGGRR) as the picture's (0xRRGGBB).
std::uint32_t FromColorRef(win::COLORREF c) {
  return (std::uint32_t(win::GetRValue(c)) << 16) | (std::uint32_t(win::GetGValue(c)) << 8) | win::GetBValue(c);
}

bool Near(std::uint32_t colour, int r, int g, int b, int slack) {
  return std::abs(int((colour >> 16) & 0xFF) - r) <= slack && std::abs(int((colour >> 8) & 0xFF) - g) <= slack &&
         std::abs(int(colour & 0xFF) - b) <= slack;
}

TEST_F(DvdPictureTest, TheMenuShowsItsButtonHighlightedOverItsPicture) {
  ASSERT_EQ(S_OK, graph_.control->Run());
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_STILL_ON, FALSE));
  const int centreX = (dvd_fixture::kButtonLeft + dvd_fixture::kButtonRight) / 2;
  const int centreY = (dvd_fixture::kButtonTop + dvd_fixture::kButtonBottom) / 2;
  // The still's picture is drawn once the decoder let it out.
  ASSERT_TRUE(graph_.WaitFor([&] { return Near(PictureColour(20, 20), 0x20, 0x30, 0x60, 16); }))
      << std::hex << PictureColour(20, 20);
  const int centre2Y = (dvd_fixture::kButton2Top + dvd_fixture::kButton2Bottom) / 2;
  auto yellow = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 180 && (c & 0xFF) < 120; };
  // Selected, the first button takes the highlight's yellow fill; the other shows its outline only.
  EXPECT_TRUE(yellow(PictureColour(centreX, centreY))) << std::hex << PictureColour(centreX, centreY);
  EXPECT_TRUE(Near(PictureColour(centreX, centre2Y), 0x20, 0x30, 0x60, 16)) << std::hex << PictureColour(centreX, centre2Y);
  // Moving the selection during the still draws the picture again.
  ULONG frames = 0;
  Pictures()->GetFrameCount(&frames);
  ASSERT_EQ(S_OK, graph_.dvd->SelectRelativeButton(DVD_Relative_Lower));
  // A late copy of the still may land beside the redraw, so count at least one more.
  ASSERT_TRUE(graph_.WaitFor([&] {
    ULONG after = 0;
    Pictures()->GetFrameCount(&after);
    return after > frames;
  }));
  // The picture settles with the second button lit and the first plain.
  ASSERT_TRUE(graph_.WaitFor([&] {
    return yellow(PictureColour(centreX, centre2Y)) && Near(PictureColour(centreX, centreY), 0x20, 0x30, 0x60, 16);
  })) << std::hex << PictureColour(centreX, centre2Y) << " " << PictureColour(centreX, centreY);
}

TEST_F(DvdPictureTest, TheSubtitleIsBlendedIntoThePicturesWhileSubpicturesAreOn) {
  ComPtr<CVirtualClock> clock(new CVirtualClock());
  clock->SetMode(CVirtualClock::kRealTimeTimes8);
  ASSERT_EQ(S_OK, graph_.filter->SetSyncSource(clock.Get()));
  Recorder::Instance().keepPictures = true;
  ASSERT_TRUE(graph_.PlayTitle(dvd_fixture::kSoundTitle));
  // Share of pictures, from 0:10 to 0:20 of title time, whose subtitle box
  // is white. The jump goes to 0:09, before the subpicture's packet; frames
  // run at 25 a second from there (give or take the VOBU the jump lands on).
  auto whiteShare = [&] {
    const DVD_HMSF_TIMECODE at{0, 0, 9, 0};
    EXPECT_EQ(S_OK, graph_.dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block));
    const std::size_t jumped = Recorder::Instance().PictureCount();
    const std::size_t first = jumped + 45, last = jumped + 220;
    EXPECT_TRUE(graph_.WaitFor([&] { return Recorder::Instance().PictureCount() > last; }));
    const std::vector<dvd_test::Picture> pictures = Recorder::Instance().Pictures();
    int white = 0, seen = 0;
    for (std::size_t i = first; i <= last; i += 7, ++seen) {
      long sum = 0;
      for (int y = 228; y < 252; ++y)
        for (int x = 100; x < 252; ++x) sum += pictures[i].luma[std::size_t(y) * dvd_fixture::kWidth + x];
      if (sum / (24 * 152) > 200) ++white;
    }
    return double(white) / seen;
  };
  EXPECT_GT(whiteShare(), 0.9);
  ASSERT_EQ(S_OK, graph_.dvd->SetSubpictureState(FALSE, DVD_CMD_FLAG_None));
  ULONG streams = 0, current = 0;
  BOOL disabled = FALSE;
  ASSERT_EQ(S_OK, graph_.info->GetCurrentSubpicture(&streams, &current, &disabled));
  EXPECT_TRUE(disabled);
  EXPECT_LT(whiteShare(), 0.1);
}

TEST_F(DvdPictureTest, ThePictureShowsInsideTheOwnerWindowAndItsInputGoesToTheDrain) {
  MakeHost();
  ASSERT_EQ(S_OK, graph_.window->put_Owner(OAHWND(host_->Handle())));
  ASSERT_EQ(S_OK, graph_.window->put_MessageDrain(OAHWND(host_->Handle())));
  ASSERT_EQ(S_OK, graph_.window->SetWindowPosition(0, 0, 550, 322));
  const std::vector<win::WindowHandle> children = win::GetChildren(host_->Handle());
  ASSERT_EQ(1u, children.size());
  ASSERT_EQ(S_OK, graph_.control->Run());
  // The menu's dark blue fills the owner as far as its 4:3 shape goes
  // (429 x 322, centred); black bars stand either side of it.
  ASSERT_TRUE(Wait([&] {
    const win::Bitmap* surface = win::GetWindowSurface(host_->Handle());
    return surface && Near(FromColorRef(surface->PixelColor(70, 30)), 0x20, 0x30, 0x60, 16) &&
           Near(FromColorRef(surface->PixelColor(480, 300)), 0x20, 0x30, 0x60, 16);
  }));
  const win::Bitmap* surface = win::GetWindowSurface(host_->Handle());
  ASSERT_NE(surface, nullptr);
  for (const win::Point bar : {win::Point{30, 30}, win::Point{30, 300}, win::Point{520, 30}, win::Point{520, 300}})
    EXPECT_EQ(FromColorRef(surface->PixelColor(bar.x, bar.y)), 0u) << bar.x << "," << bar.y;
  // A click in the picture reaches the owner's handler at the same point.
  journal_.Clear();
  win::PostMessage(children[0], win::WM_LBUTTONUP, 0, (140 << 16) | 275);
  ASSERT_TRUE(Wait([&] {
    for (const Journal::Entry& e : journal_.entries)
      if (e.window == "host" && e.message == win::WM_LBUTTONUP && e.lParam == ((140 << 16) | 275)) return true;
    return false;
  }));
  ASSERT_EQ(S_OK, graph_.window->put_Owner(0));
  EXPECT_TRUE(win::GetChildren(host_->Handle()).empty());
}

TEST_F(DvdPictureTest, TheWindowPropertiesAreKeptRefusedOrFollowedByTheVideoWindow) {
  IVideoWindow* window = graph_.window.Get();
  LONG value = 0, left = 0, top = 0, width = 0, height = 0;
  // Before any owner: shown, unplaced, no style.
  ASSERT_EQ(S_OK, window->get_Visible(&value));
  EXPECT_EQ(OATRUE, value);
  ASSERT_EQ(S_OK, window->get_WindowStyle(&value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(E_POINTER, window->get_Left(nullptr));
  EXPECT_EQ(E_POINTER, window->GetWindowPosition(&left, nullptr, &width, &height));
  // Each property as set; a side the picture cannot have is refused and
  // leaves the one before.
  struct Case {
    const char* what;
    HRESULT (IVideoWindow::*put)(LONG);
    HRESULT (IVideoWindow::*get)(LONG*);
    LONG set;
    HRESULT result;
    LONG read;
  };
  const Case cases[] = {
      {"left", &IVideoWindow::put_Left, &IVideoWindow::get_Left, -20, S_OK, -20},
      {"top", &IVideoWindow::put_Top, &IVideoWindow::get_Top, 30, S_OK, 30},
      {"width", &IVideoWindow::put_Width, &IVideoWindow::get_Width, 400, S_OK, 400},
      {"width too wide", &IVideoWindow::put_Width, &IVideoWindow::get_Width, CPreviewVideoRenderer::kMaxSide + 1,
       E_INVALIDARG, 400},
      {"height", &IVideoWindow::put_Height, &IVideoWindow::get_Height, 300, S_OK, 300},
      {"negative height", &IVideoWindow::put_Height, &IVideoWindow::get_Height, -1, E_INVALIDARG, 300},
      {"hidden", &IVideoWindow::put_Visible, &IVideoWindow::get_Visible, 0, S_OK, OAFALSE},
      {"shown", &IVideoWindow::put_Visible, &IVideoWindow::get_Visible, 1, S_OK, OATRUE},
      {"style", &IVideoWindow::put_WindowStyle, &IVideoWindow::get_WindowStyle, 0x40000000, S_OK, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, (window->*c.put)(c.set));
    ASSERT_EQ(S_OK, (window->*c.get)(&value));
    EXPECT_EQ(c.read, value);
  }
  EXPECT_EQ(E_INVALIDARG, window->SetWindowPosition(0, 0, 100, CPreviewVideoRenderer::kMaxSide + 1));
  ASSERT_EQ(S_OK, window->GetWindowPosition(&left, &top, &width, &height));
  EXPECT_EQ(-20, left);
  EXPECT_EQ(30, top);
  EXPECT_EQ(400, width);
  EXPECT_EQ(300, height);
  // The video window takes the place and follows it; the owner and drain read back.
  MakeHost();
  ASSERT_EQ(S_OK, window->put_Owner(OAHWND(host_->Handle())));
  ASSERT_EQ(S_OK, window->put_MessageDrain(OAHWND(host_->Handle())));
  OAHWND owner = 0, drain = 0;
  ASSERT_EQ(S_OK, window->get_Owner(&owner));
  ASSERT_EQ(S_OK, window->get_MessageDrain(&drain));
  EXPECT_EQ(OAHWND(host_->Handle()), owner);
  EXPECT_EQ(OAHWND(host_->Handle()), drain);
  const std::vector<win::WindowHandle> children = win::GetChildren(host_->Handle());
  ASSERT_EQ(1u, children.size());
  EXPECT_EQ(400, win::GetClientRect(children[0]).Width());
  ASSERT_EQ(S_OK, window->SetWindowPosition(10, 20, 200, 100));
  EXPECT_EQ(200, win::GetClientRect(children[0]).Width());
  EXPECT_EQ(100, win::GetClientRect(children[0]).Height());
  EXPECT_TRUE(win::IsWindowVisible(children[0]));
  ASSERT_EQ(S_OK, window->put_Visible(OAFALSE));
  EXPECT_FALSE(win::IsWindowVisible(children[0]));
  ASSERT_EQ(S_OK, window->put_Owner(0));
  EXPECT_TRUE(win::GetChildren(host_->Handle()).empty());
}

TEST_F(DvdPictureTest, EventsAreAnnouncedToTheNotifyWindow) {
  MakeHost();
  ASSERT_EQ(S_OK, graph_.events->SetNotifyWindow(OAHWND(host_->Handle()), kGraphNotify, 0));
  ASSERT_EQ(S_OK, graph_.control->Run());
  ASSERT_TRUE(Wait([&] {
    for (const Journal::Entry& e : journal_.entries)
      if (e.message == kGraphNotify) return true;
    return false;
  }));
  // The announcement says only that events wait; GetEvent hands them out.
  ASSERT_TRUE(graph_.WaitForEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay));
  // A running graph goes on raising events (the menu's domain, its
  // buttons); once stopped it raises none, and what it raised has all been
  // handed out.
  ASSERT_EQ(S_OK, graph_.control->Stop());
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  graph_.PumpEvents();
  EXPECT_EQ(E_ABORT, graph_.events->GetEvent(&code, &p1, &p2, 0)) << "still queued: event " << code;
}

}  // namespace
