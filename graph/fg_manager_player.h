#pragma once

#include "graph/fg_manager_custom.h"
#include "graph/graph_builder_interfaces.h"

// The graph manager the converter opens its sources with: every video
// stream ends in the Trune video renderer, every audio stream in the Trune
// audio renderer (their descriptors outrank anything registered).
class CFGManagerPlayer : public CFGManagerCustom {
 public:
  explicit CFGManagerPlayer(OAHWND videoWindow);

  // Refuses the MPEG-2 demultiplexer's pins until they know their duration.
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;

  OAHWND VideoWindow() const { return videoWindow_; }

 private:
  OAHWND videoWindow_;
};

// Creates the graph manager the converter opens its sources with: the
// internal descriptors plus the converter's two renderers. videoWindow is
// only kept (no renderer of ours draws into a window). *graph gets one
// reference; E_OUTOFMEMORY or the construction's failure otherwise.
HRESULT CreateFGManagerPlayer(OAHWND videoWindow, IGraphBuilder2** graph);
