#pragma once

#include "ripper/dvd_graph_source.h"

// The program's DVD graphs: tolmire's fpCreateDVDGraph and its eight
// exported interfaces, taken over with the reference each carries (the
// globals are cleared, so nothing else can release them a second time).
class TolmireGraphSource final : public DvdGraphSource {
 public:
  static TolmireGraphSource& Instance();
  bool CreateDvdGraph(const std::string& path, DvdGraphInterfaces& graph) override;
};
