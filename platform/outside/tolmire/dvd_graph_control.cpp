#include "platform/outside/tolmire/dvd_graph.h"

// The graph's navigation commands and frame steps (UI thread).

namespace tolmire {

HRESULT CDvdGraph::PlayTitle(ULONG title, DWORD flags) { return navigator_->PlayTitle(title, flags); }

HRESULT CDvdGraph::PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags) {
  return navigator_->PlayChapterInTitle(title, chapter, flags);
}

HRESULT CDvdGraph::PlayChapter(ULONG chapter, DWORD flags) { return navigator_->PlayChapter(chapter, flags); }

HRESULT CDvdGraph::PlayAtTime(const DVD_HMSF_TIMECODE* time, DWORD flags) {
  if (!time) return E_POINTER;
  return navigator_->PlayAtTime(*time, flags);
}

HRESULT CDvdGraph::PlayPrevChapter(DWORD flags) { return navigator_->PlayPrevChapter(flags); }
HRESULT CDvdGraph::PlayNextChapter(DWORD flags) { return navigator_->PlayNextChapter(flags); }
HRESULT CDvdGraph::PlayForwards(double speed, DWORD) { return navigator_->SetSpeed(speed, false); }
HRESULT CDvdGraph::PlayBackwards(double speed, DWORD) { return navigator_->SetSpeed(speed, true); }

// The navigator's pause is the graph's: the clock keeps its time and a
// resumed graph goes on where it was.
HRESULT CDvdGraph::Pause(BOOL pause) {
  {
    std::lock_guard guard(lock_);
    if (state_ == State_Stopped) return VFW_E_DVD_GRAPHNOTREADY;
  }
  return pause ? Pause() : Run();
}

HRESULT CDvdGraph::Resume(DWORD flags) { return navigator_->Resume(flags); }
HRESULT CDvdGraph::StillOff() { return navigator_->StillOff(); }
HRESULT CDvdGraph::ShowMenu(DVD_MENU_ID menu, DWORD flags) { return navigator_->ShowMenu(menu, flags); }

HRESULT CDvdGraph::SelectRelativeButton(DVD_RELATIVE_BUTTON direction) {
  return navigator_->SelectRelativeButton(direction);
}

HRESULT CDvdGraph::ActivateButton() { return navigator_->ActivateButton(); }

// Points come in the video window's coordinates; the buttons are in the picture's.
HRESULT CDvdGraph::SelectAtPosition(DVD_POINT point) {
  LONG x = 0, y = 0;
  videoRenderer_->WindowToPicture(point.x, point.y, &x, &y);
  return navigator_->SelectAtPosition(x, y);
}

HRESULT CDvdGraph::ActivateAtPosition(DVD_POINT point) {
  LONG x = 0, y = 0;
  videoRenderer_->WindowToPicture(point.x, point.y, &x, &y);
  return navigator_->ActivateAtPosition(x, y);
}

HRESULT CDvdGraph::SelectAudioStream(ULONG stream, DWORD) { return navigator_->SelectAudioStream(stream); }
HRESULT CDvdGraph::SelectSubpictureStream(ULONG stream, DWORD) { return navigator_->SelectSubpictureStream(stream); }
HRESULT CDvdGraph::SetSubpictureState(BOOL show, DWORD) { return navigator_->SetSubpictureState(show != FALSE); }

// No disc here asks for another parental level; an answer is taken all the same.
HRESULT CDvdGraph::AcceptParentalLevelChange(BOOL) { return S_OK; }

HRESULT CDvdGraph::SetOption(DVD_OPTION_FLAG option, BOOL on) {
  switch (option) {
    case DVD_ResetOnStop:
      navigator_->SetResetOnStop(on != FALSE);
      return S_OK;
    case DVD_NotifyParentalLevelChange:
      return S_OK;
    case DVD_HMSF_TimeCodeEvents:
      shared_->timeEvents = on != FALSE;
      return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CDvdGraph::Step(DWORD frames, IUnknown* stepObject) {
  if (stepObject) return E_INVALIDARG;
  if (frames == 0) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  if (state_ == State_Stopped) return VFW_E_WRONG_STATE;
  // A step happens in a paused graph: the renderer lets the frames through.
  if (state_ == State_Running) {
    HRESULT hr = PauseLocked();
    if (FAILED(hr)) return hr;
  }
  // The sound of the stepped pictures is let go unplayed: held, it would
  // keep the navigator from reading the pictures that follow.
  videoRenderer_->StepThroughPause(int(frames), audioRenderer_.Get());
  return S_OK;
}

}  // namespace tolmire
