#pragma once

#include "graph/graph_manager.h"

// The graph manager furnished with the filters the converter brings along
// (the network source, the AVI audio transform, the kit's decoders at the
// lowest merit that is ever tried, the text null renderer) and the registered
// filters it keeps out of every graph. It also adjusts two kinds of filters
// as they join the graph.
class CFGManagerCustom : public CFGManager {
 public:
  CFGManagerCustom();

  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
};
