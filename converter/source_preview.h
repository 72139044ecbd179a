#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graph/custom_graph.h"
#include "platform/app/wnd.h"

// The preview of the current job's source in the main window's picture
// area: this window is that area. Play builds the preview graph for the
// current job's source (decoder choices 0, 1, 2 in turn) and plays it;
// Pause and Stop act only on a playing preview. The decoded pictures are
// drawn here, refreshed by a timer while a graph exists.
//
// The preview always shows the current row's source: Play for another row
// closes the old graph first, never resumes it. A clip that has played to
// its end starts again from its start on Play, in a new graph (a file that
// cannot seek back to its start plays again all the same). Nothing happens while a job runs, or when
// the current index names no job. The graph is released when the window
// goes (before the layers shut down) and whenever the owner closes it.
// While a preview exists its place in the source is reported at every
// refresh (showPosition), and once more as none when it closes. The
// picture keeps the source's shape: the renderer draws it between black
// bars at the area's size.
//
// UI thread; the graph's own threads run the filters.

class SourcePreview : public app::Wnd {
 public:
  static constexpr int kPictureId = 1021;
  static constexpr std::uintptr_t kRefreshTimer = 1;
  static constexpr unsigned kRefreshMs = 40;
  static constexpr std::size_t kMaxPathLength = 259;

  struct Ports {
    std::function<bool()> isJobRunning;
    // Makes an empty preview graph; tests give their own.
    std::function<std::unique_ptr<CCustomGraph>()> makeGraph;
    // The fading picture that covers the area while nothing plays.
    std::function<void(bool shown)> showFade;
    // Where the preview is in its source, in seconds, and the source's
    // length, at each refresh while a preview exists; nothing once it is
    // closed.
    std::function<void(std::optional<double> position, double duration)> showPosition;
  };

  explicit SourcePreview(Ports ports = {});
  ~SourcePreview() override;

  // A child of the main window on the picture area's place; hidden.
  bool Create(win::WindowHandle parent, const win::Rect& rect);

  void OnPlayPreview();
  void OnPausePreview();
  void OnStopPreview();
  // Another job became current, or the queue starts (which also hides the
  // picture area again).
  void ClosePreview();
  void OnQueueStart();
  // Closes the preview and gives the place back to the fading picture.
  void CloseAndHide();

  CCustomGraph* Graph() const { return graph_.get(); }
  int PreviewJobIndex() const { return graphJob_; }
  bool ClipEnded() const { return ended_; }
  // Takes the graph's waiting events (end of the clip); the timer calls it.
  void PollEvents();
  // The place reached in the source and its length, in seconds; none
  // without a graph that can say.
  std::optional<double> Position() const;
  double Duration() const;

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  bool StartPreview(CCustomGraph& graph, const std::string& path, int decoder);
  // Stops and frees the graph without a word to the owner.
  void Release();
  void ShowPicture(bool shown);
  void Paint();
  void ReportPosition();

  Ports ports_;
  std::unique_ptr<CCustomGraph> graph_;
  int graphJob_ = -1;
  bool ended_ = false;
};
