#pragma once

#include <string>

#include "platform/com/com_ptr.h"
#include "platform/devices/drive_access.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/dshow/base/interfaces.h"

// Where the navigation core gets its DVD playback graph: tolmire in the
// program, a fake graph in tests. Called on the UI thread.

// The graph's interfaces, one reference each.
struct DvdGraphInterfaces {
  ComPtr<IMediaControl> control;
  ComPtr<IMediaEventEx> events;
  ComPtr<IVideoWindow> window;
  ComPtr<IDvdControl2> dvdControl;
  ComPtr<IDvdInfo2> dvdInfo;
  ComPtr<IVideoFrameStep> frameStep;
  ComPtr<IMediaFilter> filter;
  ComPtr<IBasicAudio> audio;

  // Every interface the core calls is there (the audio one it only holds).
  bool Complete() const { return control && events && window && dvdControl && dvdInfo && frameStep && filter; }
};

class DvdGraphSource {
 public:
  virtual ~DvdGraphSource() = default;
  // Builds a graph for the disc at `path` (UTF-8). False when none was
  // built. `drives`: where the graph finds the disc's drive and asks it
  // whether it plays the disc's region (the core passes its own).
  virtual bool CreateDvdGraph(const std::string& path, const devices::DriveAccess& drives,
                              DvdGraphInterfaces& graph) = 0;
};
