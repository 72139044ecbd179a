#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/graph_events.h"
#include "platform/outside/tolmire/tolmire.h"
#include "tests/support/dvd_fixture.h"

// Drives the real DVD graph from the tests: opens a disc through
// fpCreateDVDGraph, takes the eight interfaces over, records what the
// delivery callbacks receive and the events the graph raises, and waits for
// conditions on them (with generous limits: a limit only ends a wait that
// would otherwise hang).
namespace dvd_test {

struct Picture {
  int width, height;
  std::int64_t first, second;
  // A few bytes of the picture: luma at a point, for tests that look.
  std::vector<std::uint8_t> luma;  // the whole luma plane when kept
};

struct Sound {
  int channels, rate, frames;
  std::int64_t time;
  std::vector<std::int16_t> samples;  // kept when asked
};

// What the info interface reports of where the disc is, its buttons and
// its streams.
struct DvdReport {
  DVD_DOMAIN domain = DVD_DOMAIN_Stop;
  ULONG title = 0, chapter = 0;
  ULONG buttons = 0, button = 0;
  ULONG audioStreams = 0, audio = 0;
  ULONG subpictureStreams = 0, subpicture = 0;
};

struct Event {
  LONG code;
  LONG_PTR param1, param2;
  // Read while the thread that raised the event had not gone on (tapped
  // events only, see GraphUnderTest::TapEvents).
  std::optional<DvdReport> raisedWith;
};

// What the callbacks saw. The callbacks are plain functions, so one
// recorder serves the process; each graph test resets it.
class Recorder {
 public:
  static Recorder& Instance();
  void Reset();
  static int OnVideo(int width, int height, std::int64_t first, std::int64_t second, char* picture);
  static int OnAudio(int channels, int rate, int frames, std::int64_t time, char* samples);

  // Keep the luma planes / the samples (costly; off by default).
  std::atomic<bool> keepPictures{false}, keepSound{false};
  // Answer for the sound callback (0 heard, -1, 1).
  std::atomic<int> soundAnswer{0};
  // Runs inside each picture callback (a consumer's pace); null for none.
  // Any thread, while the graph runs: once it returns, the hook it replaced
  // has finished and never runs again, so a hook may hold references to
  // the caller's locals.
  void SetOnPicture(std::function<void(const Picture&)> hook);

  std::vector<Picture> Pictures();
  std::vector<Sound> Sounds();
  std::size_t PictureCount();
  std::size_t SoundCount();
  std::int64_t LastSecond();
  int InFlight() const { return inFlight_.load(); }

 private:
  std::mutex lock_;
  // Held while the hook runs; only the callbacks and SetOnPicture take it.
  std::mutex hookLock_;
  std::function<void(const Picture&)> onPicture_;  // under hookLock_
  std::vector<Picture> pictures_;
  std::vector<Sound> sounds_;
  std::atomic<int> inFlight_{0};
};

// One open disc with the graph's eight interfaces.
class GraphUnderTest {
 public:
  // Opens `path` (the fixture when empty); Opened() says whether it did.
  explicit GraphUnderTest(const std::filesystem::path& path = {});
  // The same, the graph finding the disc's drive among `drives`.
  GraphUnderTest(const std::filesystem::path& path, const devices::DriveAccess& drives);
  ~GraphUnderTest();
  bool Opened() const { return control != nullptr; }

  // Registers the recorder's callbacks with `control` as the control block.
  void Deliver(DECODER_CONTROL* block = nullptr);
  void StopDelivery();

  // Takes the events the graph raised so far into events().
  void PumpEvents();
  // From now on each event is taken off the queue on the thread that raises
  // it, through the graph's notify window, before that thread goes on, and
  // reaches Events() with the report read right then: what a UI that
  // handled it at once would find, however late the test looks. Called
  // before the graph runs; lasts while the graph is open.
  void TapEvents();
  DvdReport Report();
  const std::vector<Event>& Events() const { return events_; }
  bool HasEvent(LONG code, LONG_PTR param1) const;
  // Waits (pumping) until `done` holds; false when it did not within `limit`.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));
  bool WaitForEvent(LONG code, LONG_PTR param1, std::chrono::milliseconds limit = std::chrono::seconds(30));

  DVD_DOMAIN Domain();
  DVD_PLAYBACK_LOCATION2 Location();
  // Runs the graph with time events on and waits for the title domain.
  bool PlayTitle(ULONG title, ULONG chapter = 1);

  ComPtr<IMediaControl> control;
  ComPtr<IMediaEventEx> events;
  ComPtr<IVideoWindow> window;
  ComPtr<IDvdControl2> dvd;
  ComPtr<IDvdInfo2> info;
  ComPtr<IVideoFrameStep> step;
  ComPtr<IMediaFilter> filter;
  ComPtr<IBasicAudio> audio;

 private:
  GraphUnderTest(const std::filesystem::path& path, const devices::DriveAccess* drives);

  void Untap();

  std::vector<Event> events_;
  bool delivering_ = false;
  bool tapping_ = false;
  std::mutex tapLock_;
  std::vector<Event> tapped_;      // under tapLock_: taken, not yet pumped
  GraphNotifyPoster untapped_;     // under tapLock_: the poster the tap replaced
};

// The frequency of a tone, from its zero crossings (first channel).
double ToneFrequency(const std::vector<std::int16_t>& interleaved, int channels, int rate);

// Threads of this process (from /proc/self/task).
int ThreadCount();

}  // namespace dvd_test
