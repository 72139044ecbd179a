#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/devices/drive_access.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/outside/tolmire/dvd_audio_decoder.h"
#include "platform/outside/tolmire/dvd_audio_renderer.h"
#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_graph_shared.h"
#include "platform/outside/tolmire/dvd_navigator.h"
#include "platform/outside/tolmire/dvd_video_decoder.h"
#include "platform/outside/tolmire/dvd_video_renderer.h"

namespace tolmire {

// A DVD playback graph: the runtime's filter graph (aggregated: filter
// membership, the event queue with its notify window, the volume and the
// window handed to the renderers) holding navigator -> picture decoder ->
// picture renderer and navigator -> sound decoder -> sound renderer. This
// object adds the DVD interfaces and its own state changes, which keep the
// stream time going across a pause (a resumed graph starts later by as
// long as it was paused) and order the filters sinks first.
//
// Commands come from the UI thread; every call answers without waiting for
// that thread's message loop.
class CDvdGraph final : public CUnknown,
                        public IMediaControl,
                        public IMediaFilter,
                        public IDvdControl2,
                        public IDvdInfo2,
                        public IVideoFrameStep {
 public:
  // Null with `error` set when the path holds no playable DVD. `drives`:
  // where the disc's drive is found and asked about its region.
  static ComPtr<CDvdGraph> Create(const std::string& path, const devices::DriveAccess& drives, std::string& error);
  ~CDvdGraph() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMediaControl (Stop and Pause also serve IMediaFilter)
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, LONG* state) override;
  HRESULT StopWhenReady() override { return Stop(); }

  // IMediaFilter
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;

  // IDvdControl2
  HRESULT PlayTitle(ULONG title, DWORD flags) override;
  HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags) override;
  HRESULT PlayChapter(ULONG chapter, DWORD flags) override;
  HRESULT PlayAtTime(const DVD_HMSF_TIMECODE* time, DWORD flags) override;
  HRESULT PlayPrevChapter(DWORD flags) override;
  HRESULT PlayNextChapter(DWORD flags) override;
  HRESULT PlayForwards(double speed, DWORD flags) override;
  HRESULT PlayBackwards(double speed, DWORD flags) override;
  HRESULT Pause(BOOL pause) override;
  HRESULT Resume(DWORD flags) override;
  HRESULT StillOff() override;
  HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags) override;
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) override;
  HRESULT ActivateButton() override;
  HRESULT SelectAtPosition(DVD_POINT point) override;
  HRESULT ActivateAtPosition(DVD_POINT point) override;
  HRESULT SelectAudioStream(ULONG stream, DWORD flags) override;
  HRESULT SelectSubpictureStream(ULONG stream, DWORD flags) override;
  HRESULT SetSubpictureState(BOOL show, DWORD flags) override;
  HRESULT AcceptParentalLevelChange(BOOL accept) override;
  HRESULT SetOption(DVD_OPTION_FLAG option, BOOL on) override;

  // IDvdInfo2
  HRESULT GetCurrentDomain(DVD_DOMAIN* domain) override;
  HRESULT GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) override;
  HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* timeCodeFlags) override;
  HRESULT GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) override;
  HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) override;
  HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* isDisabled) override;
  HRESULT GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) override;
  HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) override;
  HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) override;
  HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) override;
  HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) override;
  HRESULT GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual) override;
  HRESULT GetVolumeLabel(LPWSTR label, ULONG size, ULONG* actual) override;

  // IVideoFrameStep
  HRESULT Step(DWORD frames, IUnknown* stepObject) override;

  // The graph's filters, for tests and the benchmark.
  CDvdNavigator& Navigator() { return *navigator_; }
  CDvdVideoDecoder& VideoDecoder() { return *videoDecoder_; }
  CDvdVideoRenderer& VideoRenderer() { return *videoRenderer_; }
  CDvdAudioRenderer& AudioRenderer() { return *audioRenderer_; }

 private:
  CDvdGraph();
  HRESULT Build(const std::string& path, const devices::DriveAccess& drives, std::string& error);
  HRESULT PauseLocked();
  HRESULT RunLocked(REFERENCE_TIME start);
  // Sinks first, so nothing upstream waits on a filter that no longer takes samples.
  std::vector<IBaseFilter*> SinksFirst() const;
  REFERENCE_TIME ClockNow();

  ComPtr<IUnknown> inner_;            // the filter graph's own IUnknown
  IFilterGraph* graph_ = nullptr;     // the inner graph's, no reference (it is ours)
  IMediaFilter* innerFilter_ = nullptr;

  std::shared_ptr<const DvdDiscInfo> disc_;
  std::shared_ptr<DvdGraphShared> shared_;
  ComPtr<CDvdNavigator> navigator_;
  ComPtr<CDvdVideoDecoder> videoDecoder_;
  ComPtr<CDvdAudioDecoder> audioDecoder_;
  ComPtr<CDvdVideoRenderer> videoRenderer_;
  ComPtr<CDvdAudioRenderer> audioRenderer_;

  std::recursive_mutex lock_;
  FILTER_STATE state_ = State_Stopped;
  ComPtr<IReferenceClock> clock_;
  bool clockChosen_ = false;
  REFERENCE_TIME start_ = 0;      // the stream time origin of the last run
  REFERENCE_TIME pausedAt_ = 0;   // clock time when a run was paused
  bool pausedFromRun_ = false;
};

}  // namespace tolmire
