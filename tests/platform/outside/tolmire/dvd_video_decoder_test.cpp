/*
 * Tests the DVD picture decoder inside the runtime's filter graph by feeding it an MPEG-2 stream
 * cut into pieces from a test source and counting what reaches an I420 sink. A picture size the
 * decoder accepts must arrive whole, one sample per picture. A size past its limit must end with
 * no samples and a DVD_ERROR_Unexpected event. Either way, end of stream must still reach
 * EC_COMPLETE.
 */
#include "platform/outside/tolmire/dvd_video_decoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dshow/base/dvd_interfaces.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/outside/tolmire/dvd_media_types.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/temp_folder.h"

namespace {

// An MPEG-2 elementary stream of a few test pictures, made with ffmpeg.
std::vector<std::uint8_t> MakeStream(const TempFolder& temp, int width, int height) {
  // Each size gets its own file name, so the two cases in one temp folder never read each other's
  // stream.
  const std::string path = temp.File("stream_" + std::to_string(width) + ".m2v");
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=s=" +
                              std::to_string(width) + "x" + std::to_string(height) +
                              ":r=25:d=0.4 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video '" + path + "'";
  // A failed ffmpeg run gives an empty stream, which the caller's ASSERT turns into a failed case.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Source -> the DVD picture decoder -> a counting sink, in the runtime's graph.
TEST(DvdVideoDecoderTest, PassesDvdPicturesOnAndRefusesOnesPastTheDeliveryLimitWithADvdError) {
  TempFolder temp;
  struct Case {
    int width, height;
    bool refused;
  } cases[] = {{720, 576, false}, {1280, 720, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::vector<std::uint8_t> stream = MakeStream(temp, c.width, c.height);
    ASSERT_FALSE(stream.empty());
    ComPtr<CFilterGraph> graph(new CFilterGraph());
    ComPtr<TestSource> source(new TestSource({tolmire::DvdVideoStreamType()}));
    ComPtr<tolmire::CDvdVideoDecoder> decoder(new tolmire::CDvdVideoDecoder());
    ComPtr<CountingSink> sink(new CountingSink(MEDIATYPE_Video, MEDIASUBTYPE_I420));
    ASSERT_EQ(S_OK, graph->AddFilter(source.Get(), L"Source"));
    ASSERT_EQ(S_OK, graph->AddFilter(decoder.Get(), L"Decoder"));
    ASSERT_EQ(S_OK, graph->AddFilter(sink.Get(), L"Sink"));
    ASSERT_EQ(S_OK, graph->ConnectDirect(source->Output(), decoder->Input(), nullptr));
    ASSERT_EQ(S_OK, graph->ConnectDirect(decoder->Output(), sink->InputPin(), nullptr));
    // With no reference clock, the sink takes samples as they come and does not hold them until
    // their stream times.
    ASSERT_EQ(S_OK, graph->SetSyncSource(nullptr));
    ASSERT_EQ(S_OK, graph->Run());
    // Pieces are 2048 bytes long, and the last one is shorter unless the stream size is a multiple
    // of 2048.
    for (std::size_t at = 0; at < stream.size(); at += 2048) {
      QueuedPacket packet;
      packet.data.assign(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(std::min(at + 2048, stream.size())));
      // The first piece carries a time, as a disc's first picture does.
      packet.timed = at == 0;
      packet.start = 10'000;
      source->Output()->Push(std::move(packet));
    }
    QueuedPacket end;
    end.endOfStream = true;
    source->Output()->Push(std::move(end));
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool dvdError = false, complete = false;
    // Stops at EC_COMPLETE, or when GetEvent fails, for example after 10 000 ms with no event. A
    // timeout leaves complete false and fails the check below.
    while (!complete && graph->GetEvent(&code, &p1, &p2, 10'000) == S_OK) {
      if (code == EC_DVD_ERROR && p1 == DVD_ERROR_Unexpected) dvdError = true;
      complete = code == EC_COMPLETE;
    }
    graph->Stop();
    EXPECT_TRUE(complete);
    EXPECT_EQ(c.refused, dvdError);
    const std::vector<CountingSink::Received> received = sink->Samples();
    if (c.refused) {
      EXPECT_TRUE(received.empty());
    } else {
      // 0.4 s at 25 fps gives 10 pictures. Each one is width * height * 3 / 2 bytes of I420, so
      // 622 080 for 720 x 576.
      ASSERT_EQ(10u, received.size());
      for (const CountingSink::Received& r : received) EXPECT_EQ(c.width * c.height * 3 / 2, r.length);
    }
  }
}

}  // namespace
