#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/dshow/base/queued_output_pin.h"
#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_graph_shared.h"
#include "platform/outside/tolmire/dvd_region_check.h"
#include "platform/outside/tolmire/dvd_subpicture.h"
#include "platform/outside/tolmire/dvd_time_line.h"
#include "platform/outside/tolmire/nav_session.h"

namespace tolmire {

// Where the navigator is, as the info interface reports it. A copy is
// taken under a lock: asking never waits for the reading thread.
struct DvdNavigatorState {
  DVD_DOMAIN domain = DVD_DOMAIN_Stop;
  int title = 0;      // in the title domain
  int chapter = 0;
  int titleSet = 0;
  int buttons = 0, button = 0;
  int audioCount = 0, audio = 0;        // logical streams of the title
  int subpictureCount = 0, subpicture = 0;
  bool subpictureShown = true;
  std::uint32_t prohibited = 0;         // user operations the disc forbids now
  bool still = false;
  double speed = 1.0;
  bool backwards = false;
  std::int64_t titleTime = 0;           // 100 ns, of the last NAV packet read
  DVD_VideoAttributes video{4, 3, 25, 720, 576};
};

class CDvdNavigator;

// A source pin of the navigator with its own streaming thread (the filter
// kit's queued pin), offering one media type.
class CDvdStreamPin final : public CQueuedOutputPin {
 public:
  CDvdStreamPin(CDvdNavigator* navigator, const wchar_t* name, CMediaType type);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;

 private:
  CMediaType type_;
};

// The DVD navigator filter: reads the disc through libdvdnav on a thread of
// its own while the graph is paused or running, takes each sector apart,
// sends the picture stream and the chosen sound substream out of its two
// pins (times mapped onto the graph's stream time by DvdTimeLine), decodes
// the chosen subpicture stream and the menu highlight into the shared
// overlay, and raises the DVD events as it meets what they report, each
// once the state it announces is in place (a new domain or title comes
// with its streams, and without the last place's buttons). Each start
// asks the disc's drive whether it plays the disc's region: when it does
// not, the start raises EC_DVD_ERROR (DVD_ERROR_InvalidDiscRegion) and
// nothing of the disc is read until a later start finds the drive willing.
//
// Commands come from the UI thread: they take the libdvdnav lock only for
// the call itself, and a jump tells the reading thread to flush what is
// queued downstream; with DVD_CMD_FLAG_Block the call waits (a few seconds
// at most) until the reading thread has got there. Nothing the UI thread
// waits on is held while the pins deliver.
class CDvdNavigator final : public CBaseFilter {
 public:
  // Null with `error` set when libdvdnav cannot open the disc.
  static ComPtr<CDvdNavigator> Create(std::shared_ptr<const DvdDiscInfo> disc,
                                      std::shared_ptr<DvdGraphShared> shared, DvdRegionCheck region,
                                      std::string& error);
  ~CDvdNavigator() override;

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;

  CDvdStreamPin* VideoPin() { return &video_; }
  CDvdStreamPin* AudioPin() { return &audio_; }

  DvdNavigatorState State() const;
  const DvdDiscInfo& Disc() const { return *disc_; }

  // Navigation (IDvdControl2's meaning and results).
  HRESULT PlayTitle(ULONG title, DWORD flags);
  HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags);
  HRESULT PlayChapter(ULONG chapter, DWORD flags);
  HRESULT PlayAtTime(const DVD_HMSF_TIMECODE& time, DWORD flags);
  HRESULT PlayPrevChapter(DWORD flags);
  HRESULT PlayNextChapter(DWORD flags);
  HRESULT SetSpeed(double speed, bool backwards);
  HRESULT Resume(DWORD flags);
  HRESULT StillOff();
  HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags);
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction);
  HRESULT ActivateButton();
  // Points in the picture's own pixels.
  HRESULT SelectAtPosition(LONG x, LONG y);
  HRESULT ActivateAtPosition(LONG x, LONG y);
  HRESULT SelectAudioStream(ULONG stream);
  HRESULT SelectSubpictureStream(ULONG stream);
  HRESULT SetSubpictureState(bool shown);
  void SetResetOnStop(bool on) { resetOnStop_ = on; }

 private:
  CDvdNavigator(std::shared_ptr<const DvdDiscInfo> disc, std::shared_ptr<DvdGraphShared> shared,
                DvdRegionCheck region, std::unique_ptr<NavSession> session);

  // The reading thread.
  void ReaderMain();
  void Handle(const NavEvent& event, std::uint64_t generation);
  void HandleBlock(const std::uint8_t* sector, std::uint64_t generation);
  void HandleNavPacket(const NavEvent& event);
  void HandleStill(const NavEvent& event, std::uint64_t generation);
  void HandleWait(std::uint64_t generation);
  void HandleStop(std::uint64_t generation);
  void Fail(LONG code, LONG_PTR param, std::uint64_t generation);
  // The disc's own commands led where it cannot be read on (a title set
  // left out as damaged, sectors that cannot be read): the disc stops
  // there as at its end, without an error, and whoever drives it may go
  // on to a title of its choosing.
  void HandleDeadEnd(std::uint64_t generation);
  // libdvdnav reads in the title the user last asked for (by a title,
  // chapter or time command), not where the disc's own commands led.
  bool ReadingUsersTitle();
  // An event held back until the whole state it announces is set: whoever
  // hears of a new place asks at once for its buttons and streams.
  struct Announcement {
    LONG code;
    LONG_PTR param1, param2;
  };
  using Announcements = std::vector<Announcement>;
  // Takes the place the disc is at into the state, with its streams and
  // (at a new domain or title) its buttons, then posts what changed.
  void UpdateLocation(bool announce);
  void UpdateButtons();
  void UpdateStreams(bool announce);
  // The streams of the place in the state; the events of a change go to `out`.
  void TakeStreams(Announcements& out);
  // A new domain or title: the last place's buttons are gone, and the new
  // one's come with its first NAV packet.
  void ForgetButtons(Announcements& out);
  void PostAll(const Announcements& announcements);
  void ChooseAudio(int vmPhysical, int vmLogical);
  void Flush();
  void DrainDecoders();
  // Waits until the renderers have taken what is queued (before a change
  // the ripper acts on); false when a jump or stop came meanwhile.
  bool WaitForQueuesToEmpty(std::uint64_t generation, int milliseconds);
  bool Push(CDvdStreamPin& pin, QueuedPacket packet, std::uint64_t generation);
  bool Interrupted(std::uint64_t generation) const;
  // The clock's stream time now (running), or none.
  std::optional<std::int64_t> StreamNow();
  void MarkCommandDone();
  void Post(LONG code, LONG_PTR param1, LONG_PTR param2 = 0);

  // Command side.
  // Runs a navigation call under the libdvdnav lock; on success the
  // reading thread flushes and the call waits when the flags say so, and
  // `usersTitle` (when not kKeepUsersTitle) becomes the user's title.
  static constexpr int kKeepUsersTitle = -1;
  HRESULT Jump(DWORD flags, const std::function<bool(NavSession&)>& call, HRESULT refused = E_FAIL,
               int usersTitle = kKeepUsersTitle);
  HRESULT CheckAllowed(std::uint32_t operationBit) const;
  HRESULT Unreadable();
  void RedrawIfStill();
  void StartReader();
  void StopReader();

  std::shared_ptr<const DvdDiscInfo> disc_;
  std::shared_ptr<DvdGraphShared> shared_;
  const DvdRegionCheck region_;
  CDvdStreamPin video_;
  CDvdStreamPin audio_;

  // libdvdnav and what only the reading thread touches between commands.
  std::mutex navLock_;
  std::unique_ptr<NavSession> session_;
  // Under navLock_: the session's buttons are those of the place in the
  // state (none read since a new domain or title).
  bool buttonsCurrent_ = false;

  // Wakes the reading thread: a command, a stop, room in a queue.
  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::condition_variable commandDone_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint64_t> generation_{0};  // raised by every jump
  std::uint64_t doneGeneration_ = 0;          // under wakeLock_: the reader got past a jump
  std::atomic<bool> stillReleased_{false};
  std::thread reader_;
  std::atomic<REFERENCE_TIME> runStart_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> resetOnStop_{false};
  std::atomic<bool> streamsChanged_{false};   // a command chose another stream
  std::atomic<int> usersTitle_{0};             // the title the user's last jump went to; 0 none
  std::atomic<double> wantedSpeed_{1.0};
  std::atomic<bool> wantedBackwards_{false};
  bool freshSession_ = true;                   // nothing read since the disc was opened or reset
  // Set by each start before the reading thread runs: the drive refuses
  // the disc's region, so this run reads nothing.
  bool refused_ = false;

  // Reading thread only.
  DvdTimeLine timeLine_;
  DvdSubpictureAssembler subpictures_;
  std::uint64_t flushedGeneration_ = 0;
  bool failed_ = false;
  bool stopped_ = false;  // the disc reached the stop domain
  std::int64_t videoPushed_ = 0, audioPushed_ = 0;
  std::int64_t readFrom_ = 0;  // where the reading started after the last flush
  int titleSetRead_ = 0;  // the title set of the last title set change
  int audioId_ = -1;       // the substream sent out
  int subpictureId_ = -1;  // the physical subpicture stream decoded
  int vmAudioPhysical_ = -1, vmAudioLogical_ = -1;
  int vmSubpictureNarrow_ = -1, vmSubpictureWide_ = -1;
  bool scrambledReported_ = false;

  mutable std::mutex stateLock_;
  DvdNavigatorState state_;
  int chosenAudio_ = -1;        // under stateLock_: the user's logical choice
  int chosenSubpicture_ = -1;
};

}  // namespace tolmire
