#pragma once

#include <memory>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/devices/dvd_drive_io.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/win/windows/window.h"
#include "ripper/dvd_graph_source.h"
#include "ripper/dvd_host_window.h"
#include "ripper/dvd_message_port.h"
#include "ripper/dvd_mpc_callback.h"
#include "ripper/virtual_clock.h"

// The navigation core: wraps one opened disc's playback graph. It takes the
// graph's interfaces, gives the graph its CVirtualClock, shows the video in
// the host window, turns the graph's DVD events into its state, message
// boxes and notifications to its owner (IDvdMpcCallback), and offers the
// playback commands and the streams' language names.
//
// Thread: everything runs on the UI thread that owns the host window; only
// the clock is shared with the graph's threads. The owner may delete the
// core from inside any notification: the core touches nothing of itself
// after one. Once destroyed, the graph posts no more events to the host,
// events already posted reach the host's default handling, and the clock
// lives on as long as the graph holds it.
//
// Commands answer false (Play: the failure) and leave the state as it was
// when the graph refuses them or when no graph is built.
//
// A disc the drive refuses for its region is told once: after the region
// error was shown (and the drive kept its region), the navigation commands
// fail at once without starting the graph again, and a region error that
// an earlier start still brings is not shown a second time. Play asks the
// drive afresh.

// What the core is built on. Both must outlive the core.
struct DvdCoreServices {
  DvdGraphSource* graphs = nullptr;     // required to build a graph
  DvdMessagePort* messages = nullptr;   // null: the system message box
  ReferenceClockSetup clock;            // how the clock is made (tests: fake time)
  // Where the graph and a region change find the disc's drive and reach it:
  // empty, the machine's drives and their device nodes (tests: fake drives).
  devices::DriveLister drives;
  devices::DvdDriveOpener openDrive;
};

class CDvdMpcCore : public IDvdMpcCallback {
 public:
  // The host window's message for graph events.
  static constexpr win::MessageId kGraphEventMessage = 2024;

  enum State {
    kStateNone = 0,
    kStateStopped = 2,
    kStatePlaying = 4,
    kStateFrameStepping = 5,
    kStatePaused = 6,
    kStateScanning = 7,
  };
  static constexpr double kScanSpeed = 8.0;
  static constexpr std::size_t kMaxPath = 260;

  // `owner` null: the core notifies itself, and nothing happens.
  CDvdMpcCore(IDvdMpcCallback* owner, win::WindowHandle host, DvdCoreServices services);
  ~CDvdMpcCore() override;
  CDvdMpcCore(const CDvdMpcCore&) = delete;
  CDvdMpcCore& operator=(const CDvdMpcCore&) = delete;

  // Keeps at most 259 bytes (UTF-8), cut at a character boundary.
  void SetDvdPath(const std::string& path);
  const std::string& DvdPath() const { return dvdPath_; }

  // BuildGraph, AttachVideoWindow, SetDvdOptions; false at the first failure.
  bool Init();
  bool BuildGraph();
  bool AttachVideoWindow();
  bool SetDvdOptions();
  void DetachVideoWindow();

  // Playback commands (dvd_mpc_core_commands.cpp).
  HRESULT Play();
  bool Pause();
  bool Stop();
  bool FastForward();
  bool FastBackward();
  bool PrevChapter();
  bool NextChapter();
  bool PlayTitle(int title, int chapter);
  bool PlayChapter(int chapter);
  bool PlayAtTime(DVD_HMSF_TIMECODE time);
  bool FrameStep();
  bool ShowDvdMenu(DVD_MENU_ID menu);
  bool ShowRootMenu() { return ShowDvdMenu(DVD_MENU_Root); }
  bool ShowSubpictureMenu() { return ShowDvdMenu(DVD_MENU_Subpicture); }
  bool ShowAudioMenu() { return ShowDvdMenu(DVD_MENU_Audio); }
  bool ShowAngleMenu() { return ShowDvdMenu(DVD_MENU_Angle); }
  bool ShowChapterMenu() { return ShowDvdMenu(DVD_MENU_Chapter); }
  bool ShowSubpicture(bool show);
  bool SelectSubpicture(int stream);
  bool SelectAudio(int stream);

  // The folder the disc plays from (this system has no drive letters).
  bool GetDvdDrive(std::string& drive);
  // A disc refused for its region (dvd_mpc_core_region.cpp): lets the user
  // give the disc's drive another region in the region chooser, then plays
  // the disc again from its start. False, and playback left as it is, when
  // the disc is in no drive (a folder, an image), the drive cannot be opened
  // or does not tell its region, the user cancels, or the drive keeps its
  // region.
  bool ChangeDvdRegion();
  // Language names of a stream (dvd_mpc_core_languages.cpp): " " when its
  // attributes cannot be read, empty when its language has no name.
  bool GetAudioLanguage(int stream, std::string& name);
  bool GetSubpictureLanguage(int stream, std::string& name);

  // The host window's messages (dvd_mpc_core_window.cpp): true when handled.
  bool DvdCoreWndProc(win::MessageId message, win::WParam wParam, win::LParam lParam, win::LResult& result);
  // Takes every waiting graph event (dvd_mpc_core_events.cpp).
  void HandleGraphEvents();

  // State.
  int State() const { return state_; }
  int Domain() const { return domain_; }
  int AspectX() const { return aspectX_; }
  int AspectY() const { return aspectY_; }
  int FrameRate() const { return frameRate_; }
  int TitleCount() const { return titleCount_; }
  int CurrentTitle() const { return currentTitle_; }
  int ChapterCount() const { return chapterCount_; }
  int CurrentChapter() const { return currentChapter_; }
  int AudioStreamCount() const { return audioStreamCount_; }
  int CurrentAudioStream() const { return currentAudioStream_; }
  int SubpictureStreamCount() const { return subpictureStreamCount_; }
  int CurrentSubpictureStream() const { return currentSubpictureStream_; }
  bool SubpictureOff() const { return subpictureOff_; }
  DVD_HMSF_TIMECODE CurrentTime() const { return currentTime_; }
  DVD_HMSF_TIMECODE TitleLength() const { return titleLength_; }
  bool InMenu() const { return inMenu_; }
  bool StillOn() const { return stillOn_; }
  bool StepComplete() const { return stepComplete_; }
  bool WindowAttached() const { return windowAttached_; }
  // The region error was shown and the drive still refuses the disc.
  bool RegionRefused() const { return regionRefused_; }
  win::WindowHandle HostWindow() const { return host_; }

  // The graph's interfaces that the owner also uses (null before BuildGraph).
  IDvdControl2* DvdControl() const { return graph_.dvdControl.Get(); }
  IDvdInfo2* DvdInfo() const { return graph_.dvdInfo.Get(); }
  CVirtualClock* Clock() const { return clock_.Get(); }

 private:
  bool NavigationPrelude();
  // After the prelude of a chapter skip: the disc plays (or scans on).
  void MarkRunningAfterPrelude();
  bool Scan(bool forwards);
  bool AfterNavigation(HRESULT hr);
  void ReadSubpictureState();
  void ReadAudioState();
  void ReadTitleState();
  // Returns false when the core was deleted meanwhile.
  bool HandleGraphEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  int ShowMessage(const std::string& text, const char* caption, unsigned style);
  void ReleaseGraph();

  IDvdMpcCallback* owner_;
  win::WindowHandle host_;
  DvdCoreServices services_;
  DvdHostWindow hostHook_;
  // False once the destructor ran; held by code that calls out.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  int aspectX_ = 0;
  int aspectY_ = 0;
  int frameRate_ = 0;
  int chapterCount_ = 0;
  int currentChapter_ = 0;
  int titleCount_ = 0;
  int currentTitle_ = 0;
  int audioStreamCount_ = 0;
  int currentAudioStream_ = 0;
  int subpictureStreamCount_ = 0;
  int currentSubpictureStream_ = 0;
  bool subpictureOff_ = false;
  int domain_ = 0;
  DVD_HMSF_TIMECODE currentTime_{};
  DVD_HMSF_TIMECODE titleLength_{};
  bool inMenu_ = false;
  bool windowNotYetShown_ = true;
  bool stillOn_ = false;
  std::string dvdPath_;
  int state_ = kStateNone;
  bool windowAttached_ = false;
  bool stepComplete_ = true;
  bool regionRefused_ = false;

  DvdGraphInterfaces graph_;
  ComPtr<CVirtualClock> clock_;
};
