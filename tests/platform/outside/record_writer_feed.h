#pragma once

// Drives a record writer (the ASF or the RealMedia writer) the way the feed
// thread does, for the writers' tests.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/outside/outside_encoders.h"
#include "tests/support/encoded_media.h"

namespace record_writer_feed {

template <typename Record>
struct WriterCalls {
  int (*command)(int, Record*);
  std::string (*lastError)();
};

template <typename Record>
int Send(const WriterCalls<Record>& writer, int command, Record& record, int64_t start, std::vector<uint8_t>& data) {
  record.sampleStart = start;
  record.sampleData = data.data();
  record.sampleSize = int32_t(data.size());
  return writer.command(command, &record);
}

// Feeds seconds of 25 fps red pictures and 0.1 s blocks of a tone as the
// feed thread does: merged by start time, the picture first on a tie. The
// record's source fields give the formats.
template <typename Record>
void Feed(const WriterCalls<Record>& writer, Record& record, double seconds) {
  const int pictures = int(seconds * 25);
  const int blockSamples = record.sourceSampleRate / 10;
  const int blocks = int(seconds * 10);
  int p = 0, b = 0;
  while (p < pictures || b < blocks) {
    const int64_t pictureStart = p * encoded_media::kSecond / 25;
    const int64_t blockStart = b * encoded_media::kSecond / 10;
    if (p < pictures && (b >= blocks || pictureStart <= blockStart)) {
      auto picture = encoded_media::SolidPicture(record.sourceWidth, record.sourceHeight, encoded_media::kRed, p);
      ASSERT_EQ(Send(writer, outside::kWriterVideo, record, pictureStart, picture), 0) << writer.lastError();
      ++p;
    } else {
      auto block = encoded_media::SineBlock(record.sourceChannels, record.sourceSampleRate,
                                            int64_t(b) * blockSamples, blockSamples);
      ASSERT_EQ(Send(writer, outside::kWriterAudio, record, blockStart, block), 0) << writer.lastError();
      ++b;
    }
  }
}

// Open and feed on a thread of their own, as the feed thread does.
template <typename Record>
void RunOnFeedThread(const WriterCalls<Record>& writer, Record& record, double seconds) {
  std::thread feed([&] {
    ASSERT_EQ(writer.command(outside::kWriterOpen, &record), 0) << writer.lastError();
    Feed(writer, record, seconds);
  });
  feed.join();
}

// The bit rate a stream's header declares; 0 when it declares none.
inline int64_t DeclaredBitRate(const std::string& path, AVMediaType type) {
  encoded_media::InputFile input(path);
  if (!input.get()) return 0;
  const int stream = av_find_best_stream(input.get(), type, -1, -1, nullptr, 0);
  return stream < 0 ? 0 : input.get()->streams[stream]->codecpar->bit_rate;
}

}  // namespace record_writer_feed
