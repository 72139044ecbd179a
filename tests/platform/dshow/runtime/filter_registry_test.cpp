/*
 * Tests the byte layout that SerializeFilterData builds from a registration, and the lookups of a
 * FilterRegistry filled with the kit's data. The layout test follows the records by fixed offsets:
 * a 16-byte header, then for each pin a 24-byte record followed by its 16-byte type records, with
 * the GUIDs stored after all the records and found through offsets. The registry tests use a
 * private registry for each test, not the shared instance.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// Copies four bytes with memcpy, so the offset need not be aligned. The value is read in host byte
// order.
std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, data.data() + at, 4);
  return v;
}

GUID ReadGuid(const std::vector<std::uint8_t>& data, std::size_t at) {
  GUID g;
  std::memcpy(&g, data.data() + at, sizeof g);
  return g;
}

TEST(FilterDataTest, SerialisesMeritPinsAndTypesByOffset) {
  RegisteredFilter filter{CLSID_AvVideoDecoder, L"decoder", 0x00600001,
                          {{0, {{MEDIATYPE_Video, MEDIASUBTYPE_H264}, {MEDIATYPE_Video, MEDIASUBTYPE_MP4V}}},
                           {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, MEDIASUBTYPE_I420}}}}};
  auto data = SerializeFilterData(filter);
  ASSERT_GE(data.size(), 16u);
  EXPECT_EQ(Read32(data, 0), 2u);
  // Offset 4 holds the merit exactly as registered, and offset 8 equals the number of pins (2).
  EXPECT_EQ(Read32(data, 4), 0x00600001u);
  EXPECT_EQ(Read32(data, 8), 2u);

  // First pin record, then its two type records, then the second pin.
  std::size_t pin = 16;
  EXPECT_EQ(Read32(data, pin + 4) & REG_PINFLAG_B_OUTPUT, 0u);
  EXPECT_EQ(Read32(data, pin + 12), 2u);
  std::size_t type = pin + 24;
  EXPECT_EQ(ReadGuid(data, Read32(data, type + 8)), MEDIATYPE_Video);
  EXPECT_EQ(ReadGuid(data, Read32(data, type + 12)), MEDIASUBTYPE_H264);
  EXPECT_EQ(ReadGuid(data, Read32(data, type + 16 + 12)), MEDIASUBTYPE_MP4V);
  // The second pin record comes after the first pin's 24 bytes and its two 16-byte type records:
  // 16 + 24 + 32 = 72.
  std::size_t second = type + 2 * 16;
  EXPECT_NE(Read32(data, second + 4) & REG_PINFLAG_B_OUTPUT, 0u);
  EXPECT_EQ(ReadGuid(data, Read32(data, second + 24 + 12)), MEDIASUBTYPE_I420);
  // Every GUID offset points past the records and inside the data.
  for (std::size_t at : {type + 8, type + 12, second + 24 + 8}) {
    // The GUID area starts where the last type record ends: second + 24 + 16 = 112.
    EXPECT_GE(Read32(data, at), second + 24 + 16);
    EXPECT_LE(Read32(data, at) + sizeof(GUID), data.size());
  }
}

class FilterRegistryTest : public ::testing::Test {
 protected:
  // Each test gets a new registry filled only with the kit's registrations.
  void SetUp() override { RegisterFilterKitData(registry_); }
  FilterRegistry registry_;
};

TEST_F(FilterRegistryTest, MatchesInputTypesLooselyOrExactlyByMerit) {
  auto h264 = registry_.MatchingFilters({MEDIATYPE_Video, MEDIASUBTYPE_H264}, true, MERIT_DO_NOT_USE + 1, false);
  ASSERT_EQ(h264.size(), 1u);
  EXPECT_EQ(h264[0].clsid, CLSID_AvVideoDecoder);

  // A byte stream of any kind reaches the splitter; the null renderer's
  // do-not-use merit keeps it out.
  auto stream = registry_.MatchingFilters({MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}, false, MERIT_DO_NOT_USE + 1, true);
  ASSERT_EQ(stream.size(), 1u);
  EXPECT_EQ(stream[0].clsid, CLSID_AvSplitter);
  // With both flags changed and the merit floor at 0, no filter matches the Matroska stream.
  EXPECT_TRUE(registry_.MatchingFilters({MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}, true, 0, false).empty());
  EXPECT_TRUE(registry_.MatchingFilters({MEDIATYPE_Text, GUID_NULL}, false, MERIT_DO_NOT_USE + 1, false).empty());
}

TEST_F(FilterRegistryTest, ExtensionsAndCheckBytesLeadToTheFileSource) {
  // The extension is given in upper case and is still found.
  auto mkv = registry_.FindExtension(L".MKV");
  ASSERT_TRUE(mkv.has_value());
  EXPECT_EQ(mkv->source, CLSID_AsyncReader);
  EXPECT_EQ(mkv->minor, MEDIASUBTYPE_Matroska);
  EXPECT_FALSE(registry_.FindExtension(L".xyz").has_value());

  bool avi = false;
  for (const auto& entry : registry_.MediaTypes())
    for (const auto& bytes : entry.checkBytes)
      if (bytes == "0,4,,52494646,8,4,,41564920") avi = entry.source == CLSID_AsyncReader;
  EXPECT_TRUE(avi);
  EXPECT_TRUE(registry_.FindProtocol(L"http").has_value());
}

}  // namespace
