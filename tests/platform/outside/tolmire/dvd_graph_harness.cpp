/*
 * Runs a DVD graph for the tests and records what it delivers. Recorder is one process-wide
 * object: its static OnVideo and OnAudio callbacks, registered by GraphUnderTest::Deliver, append
 * pictures and sounds under lock_, and tests read copies or counts. GraphUnderTest gathers graph
 * events into events_ in one of two ways. PumpEvents polls the event queue, or, after TapEvents, a
 * notify poster drains the queue on the raising thread and PumpEvents later hands those events
 * over. WaitFor pumps and re-checks a condition until a deadline.
 */
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"

#include <dirent.h>

#include <cmath>
#include <cstring>

namespace dvd_test {
namespace {

// The message the tapped graph names; the tap takes the events itself.
constexpr LONG kTapMessage = 0x8000;

}  // namespace

// A function-local static, built once on first use, so the plain-function callbacks and the tests
// reach the same object.
Recorder& Recorder::Instance() {
  static Recorder recorder;
  return recorder;
}

// lock_ is still held when SetOnPicture takes hookLock_, so a running hook finishes before Reset
// returns.
void Recorder::Reset() {
  std::lock_guard guard(lock_);
  pictures_.clear();
  sounds_.clear();
  keepPictures = false;
  keepSound = false;
  soundAnswer = 0;
  SetOnPicture(nullptr);
}

void Recorder::SetOnPicture(std::function<void(const Picture&)> hook) {
  std::lock_guard guard(hookLock_);
  onPicture_ = std::move(hook);
}

// inFlight_ covers the whole callback, so InFlight() reports callbacks still running. The hook
// runs before the picture is stored, so inside the hook PictureCount does not yet include this
// picture.
int Recorder::OnVideo(int width, int height, std::int64_t first, std::int64_t second, char* picture) {
  Recorder& r = Instance();
  ++r.inFlight_;
  Picture p{width, height, first, second, {}};
  // The cast makes the product size_t: for example, 720 by 576 copies 414720 luma bytes.
  if (r.keepPictures) p.luma.assign(picture, picture + std::size_t(width) * height);
  {
    std::lock_guard guard(r.hookLock_);
    if (r.onPicture_) r.onPicture_(p);
  }
  {
    std::lock_guard guard(r.lock_);
    r.pictures_.push_back(std::move(p));
  }
  --r.inFlight_;
  return 1;
}

// The samples are read as interleaved 16-bit values, channels times frames of them: 2 channels of
// 1152 frames give 2304 values.
int Recorder::OnAudio(int channels, int rate, int frames, std::int64_t time, char* samples) {
  Recorder& r = Instance();
  ++r.inFlight_;
  Sound s{channels, rate, frames, time, {}};
  if (r.keepSound) {
    const auto* pcm = reinterpret_cast<const std::int16_t*>(samples);
    s.samples.assign(pcm, pcm + std::size_t(channels) * frames);
  }
  {
    std::lock_guard guard(r.lock_);
    r.sounds_.push_back(std::move(s));
  }
  // Read after the sound is stored, so a test that changes soundAnswer affects only callbacks that
  // store later.
  const int answer = r.soundAnswer;
  --r.inFlight_;
  return answer;
}

std::vector<Picture> Recorder::Pictures() {
  std::lock_guard guard(lock_);
  return pictures_;
}

std::vector<Sound> Recorder::Sounds() {
  std::lock_guard guard(lock_);
  return sounds_;
}

std::size_t Recorder::PictureCount() {
  std::lock_guard guard(lock_);
  return pictures_.size();
}

std::size_t Recorder::SoundCount() {
  std::lock_guard guard(lock_);
  return sounds_.size();
}

std::int64_t Recorder::LastSecond() {
  std::lock_guard guard(lock_);
  return pictures_.empty() ? 0 : pictures_.back().second;
}

GraphUnderTest::GraphUnderTest(const std::filesystem::path& path) : GraphUnderTest(path, nullptr) {}

GraphUnderTest::GraphUnderTest(const std::filesystem::path& path, const devices::DriveAccess& drives)
    : GraphUnderTest(path, &drives) {}

// An empty path falls back to the fixture folder. If that is empty too, or graph creation fails,
// every pointer stays null and Opened() is false. The Recorder is reset only once a graph exists.
GraphUnderTest::GraphUnderTest(const std::filesystem::path& path, const devices::DriveAccess* drives) {
  const std::filesystem::path disc = path.empty() ? dvd_fixture::Folder() : path;
  if (disc.empty()) return;
  if (!(drives ? CreateDvdGraphWithDrives(disc.c_str(), *drives) : fpCreateDVDGraph(disc.c_str()))) return;
  control.Attach(gpIMCptr);
  events.Attach(gpIMEptr);
  window.Attach(gpIVWptr);
  dvd.Attach(gpIDvdC2ptr);
  info.Attach(gpIDvdI2ptr);
  step.Attach(gpIFSptr);
  filter.Attach(gpIMFptr);
  audio.Attach(gpIBAptr);
  Recorder::Instance().Reset();
}

// The graph stops before the callbacks are unregistered and the tap is removed.
GraphUnderTest::~GraphUnderTest() {
  if (control) control->Stop();
  StopDelivery();
  Untap();
}

void GraphUnderTest::Deliver(DECODER_CONTROL* block) {
  // ASSERT_NE returns from this function on failure, leaving delivering_ false, so StopDelivery
  // then sends nothing.
  ASSERT_NE(0, fnStartSendVideoAudioData(Recorder::OnVideo, Recorder::OnAudio, nullptr, nullptr, block));
  delivering_ = true;
}

void GraphUnderTest::StopDelivery() {
  if (delivering_) fnStartSendVideoAudioData(nullptr, nullptr, nullptr, nullptr, nullptr);
  delivering_ = false;
}

void GraphUnderTest::PumpEvents() {
  if (!events) return;
  // While tapping, the queue is already drained by the poster, so this only moves tapped_ over in
  // the order it was taken.
  if (tapping_) {
    std::lock_guard guard(tapLock_);
    events_.insert(events_.end(), tapped_.begin(), tapped_.end());
    tapped_.clear();
    return;
  }
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // A zero timeout drains only what is queued. The raw parameters are copied before
  // FreeEventParams, and raisedWith stays empty.
  while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    events_.push_back({code, p1, p2, std::nullopt});
    events->FreeEventParams(code, p1, p2);
  }
}

// Pumping first keeps earlier events ahead of tapped ones. Casting this to a window handle marks
// this graph's posts; posts for any other window go on to the poster that was replaced.
void GraphUnderTest::TapEvents() {
  if (!events || tapping_) return;
  PumpEvents();
  tapping_ = true;
  const OAHWND tap = reinterpret_cast<OAHWND>(this);
  GraphNotifyPoster replaced = SetGraphNotifyPoster([this, tap](OAHWND window, LONG message, LONG_PTR wParam,
                                                                LONG_PTR lParam) {
    // The lock is held through Report and the drain, so the raising thread waits inside the poster
    // until both are done.
    std::lock_guard guard(tapLock_);
    if (window != tap) {
      if (untapped_) untapped_(window, message, wParam, lParam);
      return;
    }
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
      tapped_.push_back({code, p1, p2, Report()});
      events->FreeEventParams(code, p1, p2);
    }
  });
  {
    std::lock_guard guard(tapLock_);
    untapped_ = std::move(replaced);
  }
  // Registered last, so the graph posts to the tap only once the poster is in place.
  events->SetNotifyWindow(tap, kTapMessage, 0);
}

void GraphUnderTest::Untap() {
  if (!tapping_) return;
  // Notifications stop before the old poster returns.
  events->SetNotifyWindow(0, 0, 0);
  GraphNotifyPoster replaced;
  {
    std::lock_guard guard(tapLock_);
    replaced = untapped_;
  }
  // Once back, the tap has finished and never runs again.
  SetGraphNotifyPoster(std::move(replaced));
  tapping_ = false;
}

// Return codes are ignored. The disabled flag is read but not reported.
DvdReport GraphUnderTest::Report() {
  DvdReport report;
  info->GetCurrentDomain(&report.domain);
  const DVD_PLAYBACK_LOCATION2 location = Location();
  report.title = location.TitleNum;
  report.chapter = location.ChapterNum;
  info->GetCurrentButton(&report.buttons, &report.button);
  info->GetCurrentAudio(&report.audioStreams, &report.audio);
  BOOL disabled = FALSE;
  info->GetCurrentSubpicture(&report.subpictureStreams, &report.subpicture, &disabled);
  return report;
}

bool GraphUnderTest::HasEvent(LONG code, LONG_PTR param1) const {
  for (const Event& e : events_)
    if (e.code == code && e.param1 == param1) return true;
  return false;
}

bool GraphUnderTest::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is checked after each pump and before the deadline test, so it is seen at least
  // once even with a zero limit. Polling runs every 5 ms.
  for (;;) {
    PumpEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool GraphUnderTest::WaitForEvent(LONG code, LONG_PTR param1, std::chrono::milliseconds limit) {
  return WaitFor([&] { return HasEvent(code, param1); }, limit);
}

DVD_DOMAIN GraphUnderTest::Domain() {
  DVD_DOMAIN domain = DVD_DOMAIN_Stop;
  info->GetCurrentDomain(&domain);
  return domain;
}

DVD_PLAYBACK_LOCATION2 GraphUnderTest::Location() {
  DVD_PLAYBACK_LOCATION2 location{};
  info->GetCurrentLocation(&location);
  return location;
}

bool GraphUnderTest::PlayTitle(ULONG title, ULONG chapter) {
  // Time-code events are switched on before Run. The wait needs both the title domain and the
  // requested title number.
  dvd->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
  if (FAILED(control->Run())) return false;
  if (FAILED(dvd->PlayChapterInTitle(title, chapter, DVD_CMD_FLAG_Block))) return false;
  return WaitFor([&] { return Domain() == DVD_DOMAIN_Title && Location().TitleNum == title; });
}

// Counts sign changes in the first channel, with zero counted as non-negative. Each cycle crosses
// twice: at 48000 Hz, 48000 frames with 2000 crossings give 1000 Hz. Fewer than two frames give 0.
double ToneFrequency(const std::vector<std::int16_t>& pcm, int channels, int rate) {
  if (channels <= 0 || pcm.size() < std::size_t(channels) * 2) return 0;
  const std::size_t frames = pcm.size() / channels;
  std::size_t crossings = 0;
  for (std::size_t i = 1; i < frames; ++i)
    if ((pcm[(i - 1) * channels] < 0) != (pcm[i * channels] < 0)) ++crossings;
  return double(crossings) / 2.0 * rate / double(frames);
}

int ThreadCount() {
  int count = 0;
  // Each entry other than . and .. is one thread. If the directory cannot be opened, the count is
  // 0.
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace dvd_test
