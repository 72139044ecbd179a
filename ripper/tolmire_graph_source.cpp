/*
 * Wraps the library's DVD graph builder. A single shared instance builds a graph, then moves each
 * of the eight global interface pointers into the caller's holders and nulls the global.
 */
#include "ripper/tolmire_graph_source.h"

#include <utility>

#include "platform/outside/tolmire/tolmire.h"

TolmireGraphSource& TolmireGraphSource::Instance() {
  static TolmireGraphSource source;
  return source;
}

bool TolmireGraphSource::CreateDvdGraph(const std::string& path, const devices::DriveAccess& drives,
                                        DvdGraphInterfaces& graph) {
  const int built = CreateDvdGraphWithDrives(path.c_str(), drives);
  // The interfaces are taken whether or not the build succeeded, so a partly built graph still
  // leaves no pointer behind in the globals.
  graph.control.Attach(std::exchange(gpIMCptr, nullptr));
  graph.events.Attach(std::exchange(gpIMEptr, nullptr));
  graph.window.Attach(std::exchange(gpIVWptr, nullptr));
  graph.dvdControl.Attach(std::exchange(gpIDvdC2ptr, nullptr));
  graph.dvdInfo.Attach(std::exchange(gpIDvdI2ptr, nullptr));
  graph.frameStep.Attach(std::exchange(gpIFSptr, nullptr));
  graph.filter.Attach(std::exchange(gpIMFptr, nullptr));
  graph.audio.Attach(std::exchange(gpIBAptr, nullptr));
  return built != 0;
}
