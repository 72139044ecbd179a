#pragma once

#include "ripper/dvd_graph_source.h"

// The program's DVD graphs: tolmire's fpCreateDVDGraph, asking the drives
// the core reaches about regions (the same the region chooser changes), and
// its eight exported interfaces, taken over with the reference each carries
// (the globals are cleared, so nothing else can release them a second time).
class TolmireGraphSource final : public DvdGraphSource {
 public:
  static TolmireGraphSource& Instance();
  bool CreateDvdGraph(const std::string& path, const devices::DriveAccess& drives, DvdGraphInterfaces& graph) override;
};
