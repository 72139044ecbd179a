// dvd-deliver: how fast the DVD graph hands a title to the ripper. Plays one
// title of a disc on the ripper's virtual clock, as a rip does, with a
// consumer that only copies each picture and sound block, and prints how
// many seconds of title were delivered per second of wall time.
//
//   dvd-deliver DVDPATH TITLE [SECONDS]
//
// SECONDS limits how much of the title is delivered (default: all of it).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/outside/tolmire/tolmire.h"
#include "ripper/virtual_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

CVirtualClock* g_clock = nullptr;
std::vector<char> g_pictureCopy(1 << 20), g_soundCopy(1 << 16);
std::atomic<long long> g_pictures{0}, g_sounds{0};
std::atomic<std::int64_t> g_firstSecond{0}, g_lastSecond{0};

int OnPicture(int width, int height, std::int64_t first, std::int64_t second, char* picture) {
  std::memcpy(g_pictureCopy.data(), picture, std::size_t(width) * height * 3 / 2);
  if (g_pictures++ == 0) g_firstSecond = second;
  g_lastSecond = second;
  // As the ripper's OnVideoFrame does: the frame tells the virtual clock where the graph is.
  g_clock->OnFrameTime(first, second);
  return 1;
}

int OnSound(int channels, int, int frames, std::int64_t, char* samples) {
  std::memcpy(g_soundCopy.data(), samples, std::size_t(channels) * frames * 2);
  ++g_sounds;
  return 1;  // taken by the rip: not played aloud
}

template <class I>
ComPtr<I> Take(I*& global) {
  ComPtr<I> owned;
  owned.Attach(global);
  global = nullptr;
  return owned;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dvd-deliver DVDPATH TITLE [SECONDS]\n");
    return 2;
  }
  const ULONG title = ULONG(std::strtoul(argv[2], nullptr, 10));
  const double limit = argc > 3 ? std::strtod(argv[3], nullptr) : 0;
  if (!fpCreateDVDGraph(argv[1])) {
    std::fprintf(stderr, "dvd-deliver: no DVD graph for %s\n", argv[1]);
    return 1;
  }
  ComPtr<IMediaControl> control = Take(gpIMCptr);
  ComPtr<IMediaEventEx> events = Take(gpIMEptr);
  ComPtr<IDvdControl2> dvd = Take(gpIDvdC2ptr);
  ComPtr<IDvdInfo2> info = Take(gpIDvdI2ptr);
  ComPtr<IMediaFilter> filter = Take(gpIMFptr);
  Take(gpIVWptr);
  Take(gpIFSptr);
  Take(gpIBAptr);

  ComPtr<CVirtualClock> clock(new CVirtualClock());
  g_clock = clock.Get();
  filter->SetSyncSource(clock.Get());
  DECODER_CONTROL block{};
  block.value[DECODER_CONTROL::kModeIndex] = DECODER_CONTROL::kModeRipping;
  fnStartSendVideoAudioData(OnPicture, OnSound, nullptr, nullptr, &block);

  ULONG chapters = 0;
  if (FAILED(info->GetNumberOfChapters(title, &chapters))) {
    std::fprintf(stderr, "dvd-deliver: the disc has no title %lu\n", static_cast<unsigned long>(title));
    return 1;
  }
  control->Run();
  if (FAILED(dvd->PlayChapterInTitle(title, 1, DVD_CMD_FLAG_Block))) {
    std::fprintf(stderr, "dvd-deliver: title %lu does not play\n", static_cast<unsigned long>(title));
    return 1;
  }
  DVD_HMSF_TIMECODE length{};
  info->GetTotalTitleTime(&length, nullptr);
  // What first play raised before the title came is not the title's end.
  {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    }
  }
  const double titleSeconds = HmsfSeconds(length);

  // The ripper's feeder, with nothing to wait for: it keeps pushing the
  // clock to the next advise while its rings are empty.
  g_clock->SetMode(CVirtualClock::kVirtual);
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    while (!done) {
      g_clock->CatchUpToAdvise();
      std::this_thread::yield();
    }
  });
  const long long picturesBefore = g_pictures;
  const std::int64_t from = g_lastSecond;
  const Clock::time_point start = Clock::now();
  bool ended = false;
  while (!ended) {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (events->GetEvent(&code, &p1, &p2, 20) == S_OK) {
      if ((code == EC_DVD_DOMAIN_CHANGE && p1 != DVD_DOMAIN_Title) ||
          (code == EC_DVD_TITLE_CHANGE && ULONG(p1) != title) || code == EC_DVD_ERROR)
        ended = true;
    }
    const double delivered = double(g_lastSecond - from) / 1e7;
    if (limit > 0 && delivered >= limit) ended = true;
    if (std::chrono::duration<double>(Clock::now() - start).count() > 600) ended = true;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  feeder.join();
  const double delivered = double(g_lastSecond - from) / 1e7;
  control->Stop();
  fnStartSendVideoAudioData(nullptr, nullptr, nullptr, nullptr, nullptr);

  std::printf("title %lu (%.0f s long): %.1f s of title in %.2f s, %lld pictures, %lld sound blocks\n",
              static_cast<unsigned long>(title), titleSeconds, delivered, wall, g_pictures - picturesBefore,
              g_sounds.load());
  std::printf("%.1f seconds of title per second\n", wall > 0 ? delivered / wall : 0.0);
  return 0;
}
