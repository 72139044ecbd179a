#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/outside/outside_libraries.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_task_window.h"
#include "ripper/rip_time.h"
#include "ripper/tolmire_rip_services.h"
#include "tests/ripper/fake_dvd_graph.h"
#include "tests/ripper/rip_port_fakes.h"
#include "tests/ripper/rip_profile_fixture.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"

// The frequency of the tone in the first channel of the file's first
// sound stream (zero crossings); 0 when it cannot be decoded.
// The pitch of a tone: the median over blocks of ~0.17 s that carry sound of
// the crossings through zero with a margin (a tenth of the loudest sample),
// so that silence a writer filled in, where a lossy codec leaves faint noise
// around zero, and the cut blocks at the ends do not move it.
inline double ToneOfSamples(const std::vector<double>& samples, int rate) {
  if (samples.size() < 2 || rate <= 0) return 0;
  double peak = 0;
  for (double sample : samples) peak = std::max(peak, std::abs(sample));
  const double margin = peak / 10;
  constexpr std::size_t kBlock = 8192;
  std::vector<double> tones;
  for (std::size_t start = 0; start + kBlock <= samples.size(); start += kBlock) {
    int side = 0;  // -1 below -margin, 1 above margin
    std::size_t crossings = 0, first = 0, last = 0;
    for (std::size_t i = start; i < start + kBlock; ++i) {
      const int now = samples[i] > margin ? 1 : samples[i] < -margin ? -1 : 0;
      if (now == 0 || now == side) continue;
      if (side != 0) {
        if (crossings++ == 0) first = i;
        last = i;
      }
      side = now;
    }
    // A block carries sound when it crosses all along.
    if (crossings >= 8 && last - first > kBlock * 3 / 4)
      tones.push_back(double(crossings - 1) / 2.0 * rate / double(last - first));
  }
  if (tones.empty()) return 0;
  std::nth_element(tones.begin(), tones.begin() + tones.size() / 2, tones.end());
  return tones[tones.size() / 2];
}

inline double ToneOfFile(const std::string& path) {
  encoded_media::InputFile input(path);
  AVFormatContext* format = input.get();
  if (!format) return 0;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return 0;
  const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
  const av::CodecContextPtr decoding(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!decoding) return 0;
  avcodec_parameters_to_context(decoding.get(), format->streams[stream]->codecpar);
  if (avcodec_open2(decoding.get(), codec, nullptr) < 0) return 0;
  const av::FramePtr frame(av_frame_alloc());
  const av::PacketPtr packet(av_packet_alloc());
  std::vector<double> samples;
  int rate = 0;
  const auto take = [&] {
    while (avcodec_receive_frame(decoding.get(), frame.get()) == 0) {
      rate = frame->sample_rate;
      const auto sampleFormat = static_cast<AVSampleFormat>(frame->format);
      const int step = av_sample_fmt_is_planar(sampleFormat) ? 1 : frame->ch_layout.nb_channels;
      for (int i = 0; i < frame->nb_samples; ++i) {
        const int at = i * step;
        switch (av_get_packed_sample_fmt(sampleFormat)) {
          case AV_SAMPLE_FMT_S16: samples.push_back(reinterpret_cast<const int16_t*>(frame->extended_data[0])[at]); break;
          case AV_SAMPLE_FMT_S32: samples.push_back(reinterpret_cast<const int32_t*>(frame->extended_data[0])[at]); break;
          case AV_SAMPLE_FMT_FLT: samples.push_back(reinterpret_cast<const float*>(frame->extended_data[0])[at]); break;
          default: break;
        }
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(decoding.get(), packet.get());
    av_packet_unref(packet.get());
    take();
  }
  avcodec_send_packet(decoding.get(), nullptr);
  take();
  return ToneOfSamples(samples, rate);
}

// The rip logic on the real DVD graph (tolmire) playing the DVD fixture,
// with the real writers and profile files, the headless display and fake
// window ports. Waits are real; a limit only ends one that would hang.
class RipRealDiscTest : public RipProfileTest {
 public:
  void SetUp() override {
    RipProfileTest::SetUp();
    encoded_media::QuietFfmpeg();
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    window.watch = [this](int code, int argument) { tasks.emplace_back(code, argument); };
    settings.outPath = out.Path().string();
    settings.format = 0;
    settings.profile = 2;  // iPod Video H.264 320x240
    disc = dvd_fixture::Folder();
    ASSERT_FALSE(disc.empty());
  }
  void TearDown() override {
    window.Attach(nullptr);
    logic.reset();
    controls.ReleaseHost();
    win::SetDisplayBackend(nullptr);
    RipProfileTest::TearDown();
  }

  void Make() {
    RipDialogServices services = TolmireRipServices(writers, messages);
    services.stallLimit = stallLimit;
    logic = std::make_unique<RipDialogLogic>(window.Handle(), RipDialogPorts{list, controls, prompts}, services,
                                             settings);
    window.Attach(logic.get());
  }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      win::MessageLoop::ForCurrentThread().PumpWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Opens the fixture and waits for the fast start to build the list.
  void OpenAndList() {
    Make();
    ASSERT_TRUE(logic->LoadDvdSource(disc.string()));
    ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }))
        << "the fast start did not reach the main title";
  }
  // Rips the checked rows and waits for the queue's end.
  void RipQueue() {
    logic->OnStartRip();
    ASSERT_TRUE(logic->QueueRunning());
    ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); })) << "the queue did not end";
  }
  int RowOfTitle(int title) const {
    for (int row = 0; row < logic->RowCount(); ++row)
      if (logic->Row(row).dvdTitle == title) return row;
    return -1;
  }
  // Checks only the row of `title` and gives it the range in seconds.
  void Choose(std::vector<std::pair<int, std::pair<int, int>>> titles) {
    std::vector<int> rows;
    for (const auto& [title, range] : titles) {
      const int row = RowOfTitle(title);
      ASSERT_GE(row, 0) << "title " << title << " is not listed";
      ASSERT_TRUE(logic->SetRowRange(row, TimecodeFromSeconds(range.first), TimecodeFromSeconds(range.second)));
      rows.push_back(row);
    }
    list.CheckOnly(rows);
  }
  // WM_TASK codes as handled, without the progress, disc-ready and UI-turn
  // ones (the last come from the delivery near each rip's end).
  std::vector<std::pair<int, int>> QueueTasks() const {
    std::vector<std::pair<int, int>> queue;
    for (const auto& task : tasks)
      if (task.first != RipDialogLogic::kTaskProgress && task.first != RipDialogLogic::kTaskDiscReady &&
          task.first != RipDialogLogic::kTaskUiTurn)
        queue.push_back(task);
    return queue;
  }
  // The regular files below `folder`, by name relative to it, in order.
  static std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Where the fixture's rips go: it has no volume label, so its folder's name.
  std::string OutputFile(const std::string& name) const {
    return (out.Path() / disc.filename() / name).string();
  }

  std::filesystem::path disc;
  TempFolder out;
  outside::OutsideLibraries writers;
  FakeMessagePort messages{std::make_shared<FakeDvdGraphState>()};
  FakeTitleList list;
  FakeRipControls controls;
  EventLog events;
  FakePrompts prompts{&events};
  RipSettings settings;
  std::chrono::milliseconds stallLimit{15000};
  RipTaskWindow window;
  std::vector<std::pair<int, int>> tasks;
  std::unique_ptr<RipDialogLogic> logic;
};
