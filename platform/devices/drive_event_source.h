#pragma once

#include <string>
#include <vector>

// Where the media watcher hears of discs coming and going: udev's monitor on
// a real machine, a hand-driven source in tests and headless runs. A source
// offers a descriptor that becomes readable when changes wait, so the
// watcher can sleep on it and on its own stop signal at once.
//
// Once handed to a watcher, the source's calls below are made by that
// watcher only: Start takes the snapshot, its thread reads the changes.

namespace devices {

// What a drive holds now, as one event tells it.
struct DriveMediaState {
  std::string deviceNode;
  bool hasMedia = false;
};

class DriveEventSource {
 public:
  virtual ~DriveEventSource() = default;
  // Readable while changes wait; -1 when the source could not be opened.
  virtual int Descriptor() const = 0;
  // Every drive known now: what the watcher compares the first events with.
  virtual std::vector<DriveMediaState> Snapshot() = 0;
  // The changes waiting, oldest first; never blocks.
  virtual std::vector<DriveMediaState> ReadChanges() = 0;
};

}  // namespace devices
