/*
 * Tests the source lookup for media files and URLs. FileMatchesCheckBytes reads an open descriptor
 * and compares it against a check-bytes string made of groups of offset, count, mask and value.
 * FindSourceCandidates turns a path or URL into an ordered list of source class, major type and
 * subtype entries that ends with a generic reader, and returns VFW_E_NOT_FOUND with an empty list
 * when the name names no readable file. LocalPathOf and IsNetworkPath sort names into local file
 * paths and network addresses.
 */
#include "platform/dshow/runtime/source_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/com/wide_text.h"
#include "platform/dshow/base/media_guids.h"
#include "platform/dshow/filter_kit.h"
#include "tests/support/temp_folder.h"

namespace {

// The subtype the lookup reports for the AVI cases below.
const GUID kAviStream = MakeGuid("{E436EB88-524F-11CE-9F53-0020AF0BA770}");

// The bytes as a file, opened for reading for as long as the object lives.
class OpenBytes {
 public:
  OpenBytes(const TempFolder& folder, const std::string& bytes) {
    fd_ = ::open(folder.Write("bytes", bytes).c_str(), O_RDONLY);
  }
  ~OpenBytes() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  // Stays -1 if the open fails, which the tests check before use.
  int fd_ = -1;
};

// Builds a 20-byte header: the four tag bytes, a four-byte size, the four-character kind at offset
// 8, then eight zero bytes.
std::string Riff(const char* kind) { return std::string("RIFF\x10\0\0\0", 8) + kind + std::string(8, '\0'); }

// Every group must match. An empty mask compares each byte, a mask compares only the bits it sets,
// and a negative offset counts back from the end of the file. Any malformed group, a file too
// short for a group, or an offset before the start gives no match.
TEST(SystemSourceSearchTest, CheckBytesMatchWhatTheyMaskIn) {
  TempFolder folder;
  const std::string mpegPack = std::string("\x00\x00\x01\xBA\x21\x00\x01\x00\x01\x80\x00\x01\x00\x00\x01\xBB", 16);
  std::string maskedOut = mpegPack;
  maskedOut[4] = '\x2F';  // bits the mask leaves out
  const struct {
    const char* what;
    std::string bytes;
    std::string checkBytes;
    bool match;
  } cases[] = {
      {"RIFF AVI", Riff("AVI "), "0,4,,52494646,8,4,,41564920", true},
      {"RIFF WAVE is not AVI", Riff("WAVE"), "0,4,,52494646,8,4,,41564920", false},
      {"too short to read the second group", "RIFF\x10\0\0\0AV", "0,4,,52494646,8,4,,41564920", false},
      {"masked bits ignored", maskedOut, "0,16,FFFFFFFFF100010001800001FFFFFFFF,000001BA2100010001800001000001BB", true},
      {"a masked-in bit differs", std::string(mpegPack).replace(6, 1, std::string(1, '\0')),
       "0,16,FFFFFFFFF100010001800001FFFFFFFF,000001BA2100010001800001000001BB", false},
      {"offset from the end", "....tail", "-4,4,,7461696C", true},
      {"white space around items", Riff("AVI "), " 0 , 4 , , 52494646 ", true},
      {"lower-case digits", "\x1A\x45\xDF\xA3", "0,4,,1a45dfa3", true},
      {"a fifth item", Riff("AVI "), "0,4,,52494646,8", false},
      {"value length not the count", Riff("AVI "), "0,4,,524946", false},
      {"odd value length", Riff("AVI "), "0,2,,52494", false},
      {"not hexadecimal", Riff("AVI "), "0,4,,5249464G", false},
      {"no offset", Riff("AVI "), ",4,,52494646", false},
      {"before the start", "RIFF", "-8,4,,52494646", false},
      {"empty", Riff("AVI "), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenBytes file(folder, c.bytes);
    ASSERT_GE(file.fd(), 0);
    // The same folder and file name are reused for each case; only the bytes differ.
    EXPECT_EQ(FileMatchesCheckBytes(file.fd(), c.checkBytes), c.match);
  }
}

TEST(SystemSourceSearchTest, FindsTheSourceByExtensionThenContentThenFileSource) {
  RegisterMediaGraphClasses();
  TempFolder folder;
  const std::string avi = folder.Write("clip.avi", Riff("AVI "));
  const std::string unnamedMkv = folder.Write("clip.bin", "\x1A\x45\xDF\xA3 and more");
  const std::string misnamed = folder.Write("clip.AVI", "\x1A\x45\xDF\xA3 and more");
  const std::string unknown = folder.Write("notes", "plain text");
  const struct {
    std::string path;
    std::vector<SourceCandidate> expected;
  } cases[] = {
      {avi, {{CLSID_AsyncReader, MEDIATYPE_Stream, kAviStream}, {CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL}}},
      {unnamedMkv,
       {{CLSID_AsyncReader, MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}, {CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL}}},
      // The extension first, then what the content says.
      {misnamed,
       {{CLSID_AsyncReader, MEDIATYPE_Stream, kAviStream},
        {CLSID_AsyncReader, MEDIATYPE_Stream, MEDIASUBTYPE_Matroska},
        {CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL}}},
      {"file://" + avi,
       {{CLSID_AsyncReader, MEDIATYPE_Stream, kAviStream}, {CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL}}},
      {unknown, {{CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL}}},
      // A URL is never opened here: its protocol's source, then the URL reader.
      {"http://127.0.0.1:1/clip.mp4", {{CLSID_URLReader, MEDIATYPE_Stream, GUID_NULL}}},
      {"udp://127.0.0.1:1234", {{CLSID_URLReader, MEDIATYPE_Stream, GUID_NULL}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<SourceCandidate> found;
    ASSERT_EQ(FindSourceCandidates(Utf8ToWide(c.path), &found), S_OK);
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].clsid, c.expected[i].clsid) << i;
      EXPECT_EQ(found[i].major, c.expected[i].major) << i;
      EXPECT_EQ(found[i].minor, c.expected[i].minor) << i;
    }
  }
  // A missing file, a folder and an empty name all fail, and the list, seeded with one entry,
  // comes back emptied.
  for (const std::string& path : {folder.File("missing.avi"), folder.Path().string(), std::string()}) {
    SCOPED_TRACE(path);
    std::vector<SourceCandidate> found(1);
    EXPECT_EQ(FindSourceCandidates(Utf8ToWide(path), &found), VFW_E_NOT_FOUND);
    EXPECT_TRUE(found.empty());
  }
  EXPECT_EQ(LocalPathOf(L"file:///tmp/a.avi"), L"/tmp/a.avi");
  EXPECT_EQ(LocalPathOf(L"/tmp/a:b.avi"), L"/tmp/a:b.avi");
  EXPECT_EQ(LocalPathOf(L"C:\\clips\\a.avi"), L"C:\\clips\\a.avi");
  EXPECT_EQ(LocalPathOf(L"http://host/a.avi"), L"");
  EXPECT_TRUE(IsNetworkPath(L"mms://host/a.asf"));
  EXPECT_FALSE(IsNetworkPath(L"C:\\a.avi"));
  EXPECT_FALSE(IsNetworkPath(L"file:///a.avi"));
  EXPECT_FALSE(IsNetworkPath(L""));
}

}  // namespace
