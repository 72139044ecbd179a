#pragma once

#include "platform/win/drawing/geometry.h"

// What the navigation core tells its owner (the main dialog). Every
// operation does nothing by default, so a core without an owner notifies
// itself and nothing happens. All calls come on the UI thread, from the
// core's commands or from the graph events its host window receives; the
// owner may delete the core from inside any of them (the core touches
// nothing of itself after a notification).
class IDvdMpcCallback {
 public:
  virtual ~IDvdMpcCallback() = default;

  virtual void OnStatusUpdate() {}
  virtual void OnCommandInhibited() {}
  virtual void OnVideoWindowClose() {}
  virtual win::Rect GetVideoRect() { return {}; }
  virtual void OnContextMenu() {}
  virtual void OnDomainChange(int domain) {}
  virtual void OnTitleChange(int title) {}
  virtual void OnChapterChange(int chapter) {}
  virtual void OnSubpictureChange() {}
  virtual void OnAudioChange() {}
  virtual void OnAngleChange() {}
  virtual void OnAnglesAvailable() {}
  virtual void OnValidOperationsChange() {}
  virtual void OnDvdError() {}
  virtual void OnDvdWarning() {}
  virtual void OnPlaybackRateChange(int rate) {}
  virtual void OnButtonChange() {}
};
