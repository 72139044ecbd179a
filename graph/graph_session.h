#pragma once

#include <atomic>
#include <string>

#include "engine/conversion_backends.h"
#include "graph/graph_builder_interfaces.h"
#include "graph/renderer_interfaces.h"
#include "platform/com/com_ptr.h"

// The window side of a media session: where graph notifications go, the
// picture control handed to the graph manager, the command posted once a
// source is open, and the title that names it.
class MediaSessionHost {
 public:
  virtual ~MediaSessionHost() = default;
  virtual OAHWND DialogWindow() const = 0;
  virtual OAHWND PictureWindow() const = 0;
  virtual void PostCommand(int command) = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
};

// Graph notifications reach the dialog under this message.
inline constexpr LONG WM_GRAPHNOTIFY = 0x414;
// Posted to the dialog when a source has opened (it hides the profile picker).
inline constexpr int kMediaOpenedCommand = 1033;
inline constexpr const char* kNoMediaTitle = "Trune Video Converter";

// The main dialog's one media session: the graph the converter's own graph
// manager builds for the job's source, and the interfaces the conversion
// drives. UI thread only.
//
// An open runs to its end on the calling thread and dispatches no window
// messages, so a close normally finds the session closed or open. A close
// made from inside a running open (by a call the open makes to the host)
// does not wait: it asks the open to stop, and the open, at its next step,
// releases what it built and fails with "Aborted". An open that leaves by
// an exception leaves the session closed.
class GraphSession final : public ConversionGraph {
 public:
  explicit GraphSession(MediaSessionHost& host);
  ~GraphSession() override;
  GraphSession(const GraphSession&) = delete;
  GraphSession& operator=(const GraphSession&) = delete;

  // ConversionGraph
  bool OpenMedia(const std::string& path, std::string& error) override;
  void CloseMedia() override;
  int MediaLoadState() const override { return loadState_; }
  bool HasGraph() const override { return graph_.Get() != nullptr; }
  int GetGraphState() const override;
  void ClearPlaybackValue() override { playbackValue_ = 0; }
  bool IsFileSource() const override { return fileOpen_ == 1; }
  void AttachSampleCallbacks(bool attach) override;
  void SetStopWaiting(bool stop) override;
  SOURCE_VIDEO_FORMAT GetVideoFormat() override;
  SOURCE_AUDIO_FORMAT GetAudioFormat() override;
  void RunRange(int64_t start, int64_t stop) override;
  void Stop() override;

  IGraphBuilder2* Graph() const { return graph_.Get(); }
  ITruneVideoRenderFilter* VideoRenderer() const { return videoRenderer_.Get(); }
  ITruneAudioRenderFilter* AudioRenderer() const { return audioRenderer_.Get(); }

  // The text shown for a failed RenderFile result.
  static const char* RenderFailureText(HRESULT hr);

 private:
  bool CreateMediaGraph(const std::string& path, std::string& error);
  void SetupStreams();
  void RemoveUnconnectedFilters();
  void SetupAudio();
  void UpdateMediaTitle(const std::string& path);
  void CloseMediaPrivate();

  class OpeningScope;

  MediaSessionHost& host_;
  std::atomic<int> loadState_{0};  // 0 closed, 1 opening, 2 open, 3 closing
  ComPtr<IGraphBuilder2> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaEventEx> events_;
  ComPtr<IMediaSeeking> seeking_;
  ComPtr<IVideoWindow> videoWindow_;
  ComPtr<IBasicVideo> basicVideo_;
  ComPtr<IBasicAudio> basicAudio_;
  ComPtr<IMediaFilter> mediaFilter_;
  ComPtr<ITruneVideoRenderFilter> videoRenderer_;
  ComPtr<ITruneAudioRenderFilter> audioRenderer_;
  std::atomic<bool> abort_{false};
  int fileOpen_ = 0;
  int playbackValue_ = 0;
};

// Replaces the interface a slot holds by source's answer to riid; nothing
// happens when source is the object already held.
template <class I>
void AssignQueryInterface(IUnknown* source, ComPtr<I>& slot) {
  if (source && slot && IsSameObject(slot.Get(), source)) return;
  ComPtr<I> old = std::move(slot);
  if (source) source->QueryInterface(I::kIid, slot.PutVoid());
}
