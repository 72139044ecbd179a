// The navigation core's playback commands.

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/dvd_mpc_core.h"

// Gets the disc running so a navigation call can follow, without setting state_ itself; the
// callers do that, through MarkRunningAfterPrelude or AfterNavigation. A stopped graph is run and
// the navigator unpaused, a still is lifted, and a scan keeps going.
bool CDvdMpcCore::NavigationPrelude() {
  if (!graph_.control || !graph_.dvdControl) return false;
  // Starting the graph again would only raise the region error again.
  if (regionRefused_) return false;
  switch (state_) {
    case kStateNone:
      return false;
    case kStateStopped:
      if (FAILED(graph_.control->Run())) return false;
      // The unpause result is not checked: only the graph's Run decides success.
      graph_.dvdControl->Pause(FALSE);
      return true;
    case kStatePlaying:
      if (stillOn_ && SUCCEEDED(graph_.dvdControl->StillOff())) stillOn_ = false;
      return true;
    case kStatePaused:
      graph_.dvdControl->Pause(FALSE);
      return true;
    case kStateScanning:
      return true;
    default:  // frame-stepping, and the states nothing sets
      return SUCCEEDED(graph_.control->Run());
  }
}

// Turns a navigation call's result into the answer, marking the disc playing only on success.
bool CDvdMpcCore::AfterNavigation(HRESULT hr) {
  if (SUCCEEDED(hr)) {
    state_ = kStatePlaying;
    return true;
  }
  if (hr == VFW_E_DVD_OPERATION_INHIBITED) owner_->OnCommandInhibited();  // may delete this: last
  return false;
}

HRESULT CDvdMpcCore::Play() {
  // The host window is shown and painted once, on the first Play, even when no graph is built yet.
  if (windowNotYetShown_ && win::IsWindow(host_)) {
    windowNotYetShown_ = false;
    win::ShowWindow(host_, win::SW_SHOW);
    win::InvalidateRect(host_, nullptr, true);
    win::UpdateWindow(host_);
  }
  // The error code tells the caller that the graph is missing, where the other commands only
  // answer false.
  if (state_ == kStateNone || !graph_.control || !graph_.dvdControl) return VFW_E_DVD_GRAPHNOTREADY;
  // A start asks the drive again: its region may have changed meanwhile.
  regionRefused_ = false;
  IMediaControl& control = *graph_.control.Get();
  IDvdControl2& dvd = *graph_.dvdControl.Get();
  HRESULT hr = S_OK;
  // Each state gets only the calls it needs to reach normal forward play; the state becomes
  // playing only when the last checked call succeeded.
  switch (state_) {
    case kStateStopped:
      hr = control.Run();
      if (SUCCEEDED(hr)) {
        dvd.Pause(FALSE);
        hr = dvd.PlayForwards(1.0, DVD_CMD_FLAG_None);
      }
      break;
    case kStatePlaying:
      // Playing already: only a still holds it up.
      if (stillOn_ && SUCCEEDED(dvd.StillOff())) stillOn_ = false;
      return S_OK;
    case kStateFrameStepping:
      hr = control.Run();
      if (SUCCEEDED(hr)) hr = dvd.PlayForwards(1.0, DVD_CMD_FLAG_None);
      break;
    // A paused navigator is set to normal speed before it is unpaused; only the PlayForwards
    // result counts.
    case kStatePaused:
      hr = dvd.PlayForwards(1.0, DVD_CMD_FLAG_None);
      dvd.Pause(FALSE);
      break;
    case kStateScanning:
      hr = dvd.PlayForwards(1.0, DVD_CMD_FLAG_None);
      break;
    default:
      hr = control.Run();
      break;
  }
  if (SUCCEEDED(hr)) state_ = kStatePlaying;
  return hr;
}

// Pauses only a playing or scanning disc, or one in a state nothing sets. The navigator is paused
// while the graph keeps running.
bool CDvdMpcCore::Pause() {
  if (!graph_.dvdControl) return false;
  switch (state_) {
    case kStateNone:
    case kStateStopped:
    case kStateFrameStepping:
    case kStatePaused:
      return false;
    default:
      break;
  }
  if (FAILED(graph_.dvdControl->Pause(TRUE))) return false;
  state_ = kStatePaused;
  return true;
}

bool CDvdMpcCore::Stop() {
  if (state_ == kStateNone || !graph_.control || !graph_.dvdControl) return false;
  if (state_ == kStatePaused) graph_.dvdControl->Pause(FALSE);
  // Stopping goes back to the disc's start; otherwise the navigator keeps
  // its place.
  graph_.dvdControl->SetOption(DVD_ResetOnStop, TRUE);
  const HRESULT hr = graph_.control->Stop();
  // The option is restored even when Stop failed, keeping the setting that SetDvdOptions made for
  // every other stop.
  graph_.dvdControl->SetOption(DVD_ResetOnStop, FALSE);
  if (FAILED(hr)) return false;
  state_ = kStateStopped;
  return true;
}

// Scans at kScanSpeed (8x) in either direction from any running state. A stopped or unbuilt core
// refuses, since nothing would play.
bool CDvdMpcCore::Scan(bool forwards) {
  if (state_ == kStateNone || state_ == kStateStopped || !graph_.control || !graph_.dvdControl) return false;
  // Out of a still, a pause or a step first; a scan goes straight on.
  if (state_ == kStatePlaying) {
    if (stillOn_ && SUCCEEDED(graph_.dvdControl->StillOff())) stillOn_ = false;
  } else if (state_ == kStatePaused) {
    graph_.dvdControl->Pause(FALSE);
  } else if (state_ != kStateScanning) {
    if (FAILED(graph_.control->Run())) return false;
  }
  const HRESULT hr = forwards ? graph_.dvdControl->PlayForwards(kScanSpeed, DVD_CMD_FLAG_None)
                              : graph_.dvdControl->PlayBackwards(kScanSpeed, DVD_CMD_FLAG_None);
  if (FAILED(hr)) return false;
  state_ = kStateScanning;
  return true;
}

bool CDvdMpcCore::FastForward() { return Scan(true); }
bool CDvdMpcCore::FastBackward() { return Scan(false); }

bool CDvdMpcCore::PrevChapter() {
  if (!NavigationPrelude()) return false;
  // The state is set before the skip itself, so a refused skip still leaves the disc marked
  // playing after the prelude started it.
  MarkRunningAfterPrelude();
  return SUCCEEDED(graph_.dvdControl->PlayPrevChapter(DVD_CMD_FLAG_None));
}

bool CDvdMpcCore::NextChapter() {
  if (!NavigationPrelude()) return false;
  MarkRunningAfterPrelude();
  return SUCCEEDED(graph_.dvdControl->PlayNextChapter(DVD_CMD_FLAG_None));
}

void CDvdMpcCore::MarkRunningAfterPrelude() {
  // The prelude set a paused, stopped or stepping disc going, whatever the
  // skip then does; a scan goes on scanning.
  if (state_ != kStateScanning) state_ = kStatePlaying;
}

bool CDvdMpcCore::PlayTitle(int title, int chapter) {
  // Titles and chapters count from 1; zero or negative numbers are refused before the cast to
  // ULONG could wrap them.
  if (title < 1 || chapter < 1 || !NavigationPrelude()) return false;
  return AfterNavigation(graph_.dvdControl->PlayChapterInTitle(static_cast<ULONG>(title),
                                                               static_cast<ULONG>(chapter), DVD_CMD_FLAG_Block));
}

bool CDvdMpcCore::PlayChapter(int chapter) {
  if (chapter < 1 || !NavigationPrelude()) return false;
  return AfterNavigation(graph_.dvdControl->PlayChapter(static_cast<ULONG>(chapter), DVD_CMD_FLAG_Block));
}

bool CDvdMpcCore::PlayAtTime(DVD_HMSF_TIMECODE time) {
  if (!NavigationPrelude()) return false;
  // Unlike the skips, a refused jump leaves state_ as it was, even though the prelude may already
  // have run the graph.
  if (FAILED(graph_.dvdControl->PlayAtTime(&time, DVD_CMD_FLAG_Block))) return false;
  state_ = kStatePlaying;
  return true;
}

bool CDvdMpcCore::FrameStep() {
  // stepComplete_ stays false after a step is accepted, so further steps are refused until it is
  // set true again; a failed Step restores it at once.
  if (!stepComplete_ || !graph_.frameStep) return false;
  stepComplete_ = false;
  if (FAILED(graph_.frameStep->Step(1, nullptr))) {
    stepComplete_ = true;
    return false;
  }
  state_ = kStateFrameStepping;
  return true;
}

// Opens a menu only from a running disc: playing, paused or scanning as they are, and
// frame-stepping after the graph is run. A stopped disc is refused.
bool CDvdMpcCore::ShowDvdMenu(DVD_MENU_ID menu) {
  if (state_ == kStateNone || !graph_.control || !graph_.dvdControl) return false;
  if (inMenu_) {
    // A second menu request leaves the menu instead.
    if (FAILED(graph_.dvdControl->Resume(DVD_CMD_FLAG_Flush))) return false;
    inMenu_ = false;
    state_ = kStatePlaying;
    return true;
  }
  switch (state_) {
    case kStatePlaying:
    case kStatePaused:
    case kStateScanning:
      break;
    case kStateFrameStepping:
      if (FAILED(graph_.control->Run())) return false;
      break;
    default:
      return false;
  }
  // Flush drops what the navigator was doing, and Block waits for the menu before the state is
  // set.
  if (FAILED(graph_.dvdControl->ShowMenu(menu, DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block))) return false;
  inMenu_ = true;
  state_ = kStatePlaying;
  return true;
}

void CDvdMpcCore::ReadSubpictureState() {
  ULONG count = 0, current = 0;
  BOOL disabled = FALSE;
  // On failure the cached counts and selections keep their previous values.
  if (!graph_.dvdInfo || FAILED(graph_.dvdInfo->GetCurrentSubpicture(&count, &current, &disabled))) return;
  subpictureStreamCount_ = static_cast<int>(count);
  currentSubpictureStream_ = static_cast<int>(current);
  subpictureOff_ = disabled != FALSE;
}

void CDvdMpcCore::ReadAudioState() {
  ULONG count = 0, current = 0;
  if (!graph_.dvdInfo || FAILED(graph_.dvdInfo->GetCurrentAudio(&count, &current))) return;
  audioStreamCount_ = static_cast<int>(count);
  currentAudioStream_ = static_cast<int>(current);
}

bool CDvdMpcCore::ShowSubpicture(bool show) {
  if (!graph_.dvdControl) return false;
  const HRESULT hr = graph_.dvdControl->SetSubpictureState(show ? TRUE : FALSE, DVD_CMD_FLAG_None);
  // The state is read back even when the change failed, so the cached values follow the navigator
  // either way.
  ReadSubpictureState();
  return SUCCEEDED(hr);
}

bool CDvdMpcCore::SelectSubpicture(int stream) {
  if (stream < 0 || !graph_.dvdControl) return false;
  const HRESULT hr = graph_.dvdControl->SelectSubpictureStream(static_cast<ULONG>(stream), DVD_CMD_FLAG_None);
  ReadSubpictureState();
  return SUCCEEDED(hr);
}

bool CDvdMpcCore::SelectAudio(int stream) {
  if (stream < 0 || !graph_.dvdControl) return false;
  const HRESULT hr = graph_.dvdControl->SelectAudioStream(static_cast<ULONG>(stream), DVD_CMD_FLAG_None);
  ReadAudioState();
  return SUCCEEDED(hr);
}
