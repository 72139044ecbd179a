// The media session: opening a source in the converter's graph, the texts
// of a failed open, the title, and closing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graph/graph_session.h"
#include "graph/renderer_selection.h"
#include "platform/com/unknown.h"
#include "platform/dshow/filter_kit.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

class RecordingHost : public MediaSessionHost {
 public:
  OAHWND DialogWindow() const override { return 7; }
  OAHWND PictureWindow() const override { return 8; }
  void PostCommand(int command) override { commands.push_back(command); }
  void SetWindowTitle(const std::string& text) override { title = text; }

  std::vector<int> commands;
  std::string title;
};

class GraphSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMediaGraphClasses();
    RegisterTruneRendererClasses();
  }
  TempFolder media;
  RecordingHost host;
};

TEST_F(GraphSessionTest, OpensASourceIntoBothRenderers) {
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1, 160, 120);
  GraphSession session(host);
  std::string error;
  ASSERT_TRUE(session.OpenMedia(clip, error)) << error;
  EXPECT_EQ(session.MediaLoadState(), 2);
  EXPECT_TRUE(session.IsFileSource());
  EXPECT_NE(session.VideoRenderer(), nullptr);
  EXPECT_NE(session.AudioRenderer(), nullptr);
  EXPECT_EQ(session.GetGraphState(), 0);
  EXPECT_EQ(host.commands, std::vector<int>{kMediaOpenedCommand});
  EXPECT_EQ(host.title, "clip.avi - Trune Video Converter");
  const SOURCE_VIDEO_FORMAT video = session.GetVideoFormat();
  EXPECT_EQ(video.width, 160);
  EXPECT_EQ(video.height, 120);
  EXPECT_EQ(session.GetAudioFormat().channels, 2);

  // A second open while one is open changes nothing.
  IGraphBuilder2* graph = session.Graph();
  EXPECT_FALSE(session.OpenMedia(clip, error));
  EXPECT_EQ(session.Graph(), graph);
  EXPECT_EQ(session.MediaLoadState(), 2);

  session.CloseMedia();
  EXPECT_EQ(session.MediaLoadState(), 0);
  EXPECT_EQ(session.GetGraphState(), -1);
  EXPECT_FALSE(session.HasGraph());
  EXPECT_FALSE(session.IsFileSource());
  EXPECT_EQ(host.title, kNoMediaTitle);
}

TEST_F(GraphSessionTest, ASoundOnlySourceOpensWithoutAVideoRenderer) {
  const std::string clip = MakeMediaClip(media.Path(), "tone.wav", ClipKind::kAudioOnly, 1);
  GraphSession session(host);
  std::string error;
  ASSERT_TRUE(session.OpenMedia(clip, error)) << error;
  EXPECT_EQ(session.VideoRenderer(), nullptr);
  EXPECT_NE(session.AudioRenderer(), nullptr);
  EXPECT_EQ(session.GetVideoFormat().width, 0);
  session.AttachSampleCallbacks(true);  // the missing renderer is skipped
  session.AttachSampleCallbacks(false);
}

TEST_F(GraphSessionTest, AFailedOpenNamesTheCauseAndLeavesNothingOpen) {
  const std::string garbage = (media.Path() / "garbage.avi").string();
  std::ofstream(garbage) << std::string(4096, 'x');
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {(media.Path() / "missing.avi").string(), "File not found"},
      {garbage, ""},  // any of the render texts
  };
  for (const Case& c : cases) {
    GraphSession session(host);
    std::string error;
    EXPECT_FALSE(session.OpenMedia(c.path, error)) << c.path;
    if (!c.text.empty()) {
      EXPECT_EQ(error, c.text);
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(session.MediaLoadState(), 0);
    EXPECT_FALSE(session.HasGraph());
    // The session opens the next source normally.
    const std::string clip = MakeMediaClip(media.Path(), "next.avi", ClipKind::kVideoAudio, 1, 160, 120);
    EXPECT_TRUE(session.OpenMedia(clip, error)) << error;
  }
}

// A close that arrives while the open is still running (from a call the
// open makes to its host: the open dispatches no window messages, so there
// is no other way in) interrupts it without waiting: the close returns at
// once with the open still under way, the open reports it was aborted,
// leaves nothing open and the title as a close leaves it, and the graph it
// was building is not freed under it. Each of the host's calls in turn.
TEST_F(GraphSessionTest, ACloseDuringTheOpenAbortsItWithoutWaiting) {
  enum class From { kPictureWindow, kDialogWindow, kTitle };
  class ClosingHost : public RecordingHost {
   public:
    From from = From::kTitle;
    // The host's window queries are const; the close they make is not.
    mutable GraphSession* session = nullptr;
    mutable int stateSeenByClose = -1;
    OAHWND PictureWindow() const override {
      if (from == From::kPictureWindow) Close();
      return RecordingHost::PictureWindow();
    }
    OAHWND DialogWindow() const override {
      if (from == From::kDialogWindow) Close();
      return RecordingHost::DialogWindow();
    }
    void SetWindowTitle(const std::string& text) override {
      RecordingHost::SetWindowTitle(text);
      if (from == From::kTitle) Close();
    }

   private:
    void Close() const {
      if (!session) return;
      GraphSession* closing = session;
      session = nullptr;  // once
      closing->CloseMedia();
      stateSeenByClose = closing->MediaLoadState();
    }
  };
  const std::string clip = MakeMediaClip(media.Path(), "clip.avi", ClipKind::kVideoAudio, 1, 160, 120);
  for (From from : {From::kPictureWindow, From::kDialogWindow, From::kTitle}) {
    SCOPED_TRACE(static_cast<int>(from));
    const long before = CUnknown::LiveObjects();
    {
      ClosingHost closingHost;
      closingHost.from = from;
      GraphSession session(closingHost);
      closingHost.session = &session;
      std::string error;
      EXPECT_FALSE(session.OpenMedia(clip, error));
      EXPECT_EQ(error, "Aborted");
      EXPECT_EQ(closingHost.stateSeenByClose, 1) << "the close returned with the open still under way";
      EXPECT_EQ(session.MediaLoadState(), 0);
      EXPECT_FALSE(session.HasGraph());
      EXPECT_FALSE(session.IsFileSource());
      EXPECT_EQ(session.GetGraphState(), -1);
      EXPECT_TRUE(closingHost.commands.empty());
      EXPECT_EQ(closingHost.title, kNoMediaTitle);
      // The session is usable again, and the abort is not left behind.
      EXPECT_TRUE(session.OpenMedia(clip, error)) << error;
      EXPECT_EQ(session.MediaLoadState(), 2);
      EXPECT_EQ(closingHost.commands, std::vector<int>{kMediaOpenedCommand});
    }
    EXPECT_EQ(CUnknown::LiveObjects(), before);
  }
}

TEST(GraphSessionTexts, RenderResultsMapToTheirTexts) {
  const std::pair<uint32_t, const char*> table[] = {
      {0x80070057u, "Invalid file name"},     {0x8007000Eu, "Out of memory"},
      {0x80040241u, "Cannot load any source filter"}, {0x80040265u, "Unsupported stream"},
      {0x80040240u, "Unknown file type"},     {0x80040218u, "Cannot render the file"},
      {0x8004022Fu, "Invalid file format"},   {0x80040217u, "Cannot connect the filters"},
      {0x80004004u, "Opening aborted"},       {0x80040216u, "File not found"},
      {0x80004005u, "Failed to render the file"},
  };
  for (const auto& [code, text] : table)
    EXPECT_STREQ(GraphSession::RenderFailureText(static_cast<HRESULT>(code)), text) << std::hex << code;
}

}  // namespace
