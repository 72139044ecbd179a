/*
 * Tests how the media graph manager picks source filters for a path. MatchCheckBytes compares a
 * file's bytes against check strings made of offset, count, mask and value groups.
 * FindSourceFilters fills a CFGFilterList whose ranked order the tests flatten into Candidate
 * values. For local files, a content match ranks above an extension match, and a generic stream
 * reader comes last. Network schemes go to protocol readers, and AddSourceFilter,
 * AddSourceFilterFor and RenderFile are checked for what they leave in the graph when loading
 * fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "graph/fg_manager_custom.h"
#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "tests/graph/graph_manager_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Subtype ids that the expected candidate lists and GetCurFile's media type are compared against;
// they are used only as opaque ids.
const GUID kAviStream = MakeGuid("{E436EB88-524F-11CE-9F53-0020AF0BA770}");
const GUID kWaveStream = MakeGuid("{E436EB8B-524F-11CE-9F53-0020AF0BA770}");

// Builds the string one byte at a time so that zero bytes stay in it; a string literal would end
// at the first zero.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text.push_back(static_cast<char>(v));
  return text;
}

// Lays out "RIFF" at offset 0, a four-byte size at 4, the form at 8 and "LIST" at 12, so form must
// be exactly four characters for the check groups at offset 8 to read it.
std::string RiffHeader(const char* form) { return std::string("RIFF") + Bytes({0x24, 0, 0, 0}) + form + "LIST"; }

// Closes the file when it leaves scope, so each loop case releases its file even when an ASSERT
// returns early; file is null when fopen fails.
struct OpenFile {
  explicit OpenFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
  ~OpenFile() {
    if (file) std::fclose(file);
  }
  std::FILE* file;
};

TEST(MatchCheckBytesTest, MatchesContentByOffsetCountMaskAndValue) {
  TempFolder folder;
  const std::string avi = folder.Write("a.avi", RiffHeader("AVI "));
  const std::string wave = folder.Write("a.wav", RiffHeader("WAVE"));
  // Only five bytes long, so a group that reads four bytes at offset 8 runs past the end.
  const std::string shortRiff = folder.Write("short", "RIFF\x24");
  // An MPEG-1 pack header: the masked bits differ from the value's.
  const std::string pack = folder.Write(
      "pack.mpg", Bytes({0x00, 0x00, 0x01, 0xBA, 0x2F, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01, 0x00, 0x00, 0x01,
                         0xBB}));
  const std::string tail = folder.Write("tail", "xxxxxxxxTAIL");

  // Two groups of offset, count, mask and value; an empty mask compares every byte, and every
  // group must match for the whole string to match.
  const char* kAvi = "0,4,,52494646,8,4,,41564920";
  // Byte 4 of the file is 0x2F; masked with 0xF1 it gives 0x21, which equals the value's byte 4,
  // so the file matches although its raw byte differs.
  const char* kPack = "0,16,FFFFFFFFF100010001800001FFFFFFFF,000001BA2100010001800001000001BB";
  struct Case {
    // Refers to the path strings declared above, which outlive the array.
    const std::string& file;
    std::string checkBytes;
    bool matches;
  } cases[] = {
      {avi, kAvi, true},
      {wave, kAvi, false},
      {shortRiff, kAvi, false},  // a byte that cannot be read is a mismatch
      {avi, "0,4,,52494646", true},
      {avi, "0,4,,52494646,8", false},                   // five items: a group left over
      {avi, "0,4,,524946", false},                       // value shorter than its count
      {avi, "0,4,,5249464", false},                      // odd number of digits
      {avi, ",4,,52494646", false},                      // no offset
      {avi, "0,4,,", false},                             // no value
      {avi, "0,4,FF00FF00,52004600", true},             // masked bytes ignored
      {avi, "0,4,FF,52000000", false},                   // a short mask is padded with F
      {avi, "0,2,,5249,8,4,,41564920", true},
      {avi, "0 , 4 , , 52494646", true},                 // items are trimmed
      {avi, "0,4,,52494646,", false},                    // the empty item is left over
      {pack, kPack, true},
      {tail, "-4,4,,5441494C", true},                    // from the end of the file
      {tail, "-4,4,,78787878", false},
      {avi, "", false},
  };
  // Opens each file afresh so every case reads from the start.
  for (const Case& c : cases) {
    OpenFile f(c.file);
    ASSERT_NE(f.file, nullptr);
    EXPECT_EQ(CFGManager::MatchCheckBytes(f.file, c.checkBytes), c.matches) << c.file << " / " << c.checkBytes;
  }
  // A null file handle gives false rather than a read.
  EXPECT_FALSE(CFGManager::MatchCheckBytes(nullptr, kAvi));
}

// Class id and (major, minor) of each candidate, in rank order.
struct Candidate {
  CLSID clsid;
  std::vector<GUID> types;
  // Compares the type list in order, so (major, minor) must be in the same positions.
  bool operator==(const Candidate& o) const { return clsid == o.clsid && types == o.types; }
};
// Lets gtest print failing candidates as readable GUIDs instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Candidate& c) {
  out << FormatGuid(c.clsid);
  for (const GUID& t : c.types) out << " " << FormatGuid(t);
  return out;
}

// Keeps the order of SortedCandidates, so the comparisons check rank as well as membership.
std::vector<Candidate> Ranked(CFGFilterList& list) {
  std::vector<Candidate> result;
  for (CFGFilter* f : list.SortedCandidates()) result.push_back({f->GetCLSID(), f->GetTypes()});
  return result;
}

class SourceSearchTest : public ::testing::Test {
 protected:
  // Registers the classes before each test body creates its manager.
  void SetUp() override { RegisterMediaGraphClasses(); }
  TempFolder folder_;
};

TEST_F(SourceSearchTest, LocalFilesAreRankedByContentThenExtension) {
  ManagerHolder h;
  // clip.avi matches by content and by extension, which gives the two equal AVI candidates ahead
  // of the fallback.
  const std::string avi = folder_.Write("clip.avi", RiffHeader("AVI "));
  // WAVE content under an AVI name: the content's source ranks first.
  const std::string misnamed = folder_.Write("sound.AVI", RiffHeader("WAVE"));
  const std::string unknown = folder_.Write("notes.txt", "hello");
  // A colon inside the file name does not make the path look like a protocol; it ranks like
  // clip.avi.
  const std::string colon = folder_.Write("a:b.avi", RiffHeader("AVI "));
  // Always ranks last; for a file with neither known content nor a known extension, as notes.txt
  // shows, it is the only candidate.
  const Candidate fallback{CLSID_AsyncReader, {MEDIATYPE_Stream, GUID_NULL}};
  struct Case {
    std::string path;
    std::vector<Candidate> expected;
  } cases[] = {
      {avi,
       {{CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, {CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, fallback}},
      {"  " + avi,
       {{CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, {CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, fallback}},
      {misnamed,
       {{CLSID_AsyncReader, {MEDIATYPE_Stream, kWaveStream}}, {CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, fallback}},
      {unknown, {fallback}},
      {colon,
       {{CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, {CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, fallback}},
  };
  for (const Case& c : cases) {
    CFGFilterList list;
    // The "  " case shows that leading spaces are trimmed before the file is looked up.
    ASSERT_EQ(h.manager->FindSourceFilters(Utf8ToWide(c.path).c_str(), list), S_OK) << c.path;
    EXPECT_EQ(Ranked(list), c.expected) << c.path;
  }
}

TEST_F(SourceSearchTest, MissingFilesAndFoldersAreNotFound) {
  ManagerHolder h;
  // None of these names an existing file: a missing file, a folder, and a file: URL.
  for (const std::string& path : {folder_.File("missing.avi"), folder_.Path().string(), std::string("file:///x.avi")}) {
    CFGFilterList list;
    // Pre-seeds the list so that the check below shows a failed search leaves the list empty, not
    // merely unextended.
    list.AddCandidate(new CFGFilterRegistry(CLSID_AsyncReader), 0, false, true);
    EXPECT_EQ(h.manager->FindSourceFilters(Utf8ToWide(path).c_str(), list), VFW_E_NOT_FOUND) << path;
    EXPECT_TRUE(list.SortedCandidates().empty()) << path;
  }
  CFGFilterList list;
  // A null path is rejected with E_POINTER before any search.
  EXPECT_EQ(h.manager->FindSourceFilters(nullptr, list), E_POINTER);
}

TEST_F(SourceSearchTest, NetworkPathsGoToProtocolSourcesWithoutOpeningAFile) {
  // The manager is used through its class for FindSourceFilters and through hold for the graph
  // interface.
  auto* custom = new CFGManagerCustom();
  ComPtr<IGraphBuilder2> hold(static_cast<IGraphBuilder2*>(custom));
  const Candidate fallback{CLSID_AsyncReader, {MEDIATYPE_Stream, GUID_NULL}};
  const Candidate urlReader{CLSID_URLReader, {}};
  const CLSID udpReader = MakeGuid("{0E4221A9-9718-48D5-A5CF-4493DAD4A015}");
  struct Case {
    std::wstring path;
    std::vector<Candidate> expected;
  } cases[] = {
      // "http" is registered with the URL reader as its source filter.
      // The extension's registered source applies to URLs too.
      {L"http://example.invalid/clip.avi",
       {urlReader, urlReader, {CLSID_AsyncReader, {MEDIATYPE_Stream, kAviStream}}, fallback}},
      {L"HTTP://example.invalid/clip", {urlReader, urlReader, fallback}},
      {L"udp://239.0.0.1:1234", {{udpReader, {}}, urlReader, fallback}},
      {L"rtsp://example.invalid/x", {urlReader, fallback}},
  };
  for (const Case& c : cases) {
    CFGFilterList list;
    // No file is opened for these paths, so no content match appears; only scheme, extension and
    // fallback entries are ranked.
    ASSERT_EQ(custom->FindSourceFilters(c.path.c_str(), list), S_OK);
    EXPECT_EQ(Ranked(list), c.expected) << WideToUtf8(c.path);
  }
  // No candidate can load a network path here.
  ComPtr<IBaseFilter> source;
  // Each ranked candidate is tried in turn; when none loads, the call fails and the out pointer
  // stays empty.
  EXPECT_EQ(hold->AddSourceFilter(L"http://example.invalid/clip.avi", L"src", source.Put()),
            VFW_E_CANNOT_LOAD_SOURCE_FILTER);
  EXPECT_FALSE(source);
}

TEST_F(SourceSearchTest, AddSourceFilterLoadsTheBestCandidate) {
  ManagerHolder h;
  const std::string avi = folder_.Write("clip.avi", RiffHeader("AVI "));
  ComPtr<IBaseFilter> source;
  // Loads the top-ranked candidate and adds it to the graph under the given name.
  ASSERT_EQ(h.graph->AddSourceFilter(Utf8ToWide(avi).c_str(), L"the source", source.Put()), S_OK);
  ASSERT_TRUE(source);
  EXPECT_EQ(FilterNames(h.graph.Get()), std::vector<std::wstring>{L"the source"});
  LPWSTR name = nullptr;
  CMediaType mt;
  // The returned name is allocated for the caller, who frees it with CoTaskMemFree; the subtype
  // comes from the content match.
  ASSERT_EQ(source.As<IFileSourceFilter>()->GetCurFile(&name, &mt), S_OK);
  EXPECT_EQ(WideToUtf8(name), avi);
  CoTaskMemFree(name);
  EXPECT_EQ(mt.subtype, kAviStream);
  // A missing file fails in the search, before any load; source.Put() is reused for the out
  // pointer.
  EXPECT_EQ(h.graph->AddSourceFilter(Utf8ToWide(folder_.File("gone.avi")).c_str(), L"x", source.Put()),
            VFW_E_NOT_FOUND);
}

TEST_F(SourceSearchTest, AddSourceFilterForNeedsAFileSource) {
  ManagerHolder h;
  const std::string avi = folder_.Write("clip.avi", RiffHeader("AVI "));
  // The factory hands its caller one added reference to a sink. The sink has no IFileSourceFilter,
  // so loading a path into it cannot work.
  CFGFilterInternal notASource(kTransformX, L"sink", MeritDoUse, [](HRESULT* hr) -> IBaseFilter* {
    *hr = S_OK;
    IBaseFilter* f = new CountingSink(MEDIATYPE_Video);
    f->AddRef();
    return f;
  });
  ComPtr<IBaseFilter> filter;
  EXPECT_EQ(h.manager->AddSourceFilterFor(&notASource, Utf8ToWide(avi).c_str(), L"x", filter.Put()), E_NOINTERFACE);
  // A null path or a null out pointer is rejected with E_POINTER.
  EXPECT_EQ(h.manager->AddSourceFilterFor(&notASource, nullptr, L"x", filter.Put()), E_POINTER);
  EXPECT_EQ(h.manager->AddSourceFilterFor(&notASource, L"x", L"x", nullptr), E_POINTER);
  // A file that cannot be loaded leaves no filter behind.
  CFGFilterRegistry async(CLSID_AsyncReader);
  EXPECT_TRUE(FAILED(h.manager->AddSourceFilterFor(&async, Utf8ToWide(folder_.File("gone")).c_str(), L"x",
                                                   filter.Put())));
  EXPECT_TRUE(ListFilters(h.graph.Get()).empty());
}

TEST_F(SourceSearchTest, FlashAndMatroskaGoStraightToTheFileSource) {
  // Garbage that the file source loads but nothing downstream can parse.
  const std::string noise(2048, '\x5a');
  struct Case {
    const char* name;
    std::size_t filtersLeft;  // the direct route keeps its source; the general route undoes it
  } cases[] = {{"clip.FLV", 1}, {"clip.mkv", 1}, {"clip.avi", 0}};
  for (const Case& c : cases) {
    ManagerHolder h;
    const std::string path = folder_.Write(c.name, noise);
    // All three render attempts fail; the cases differ only in how many filters remain afterwards.
    EXPECT_TRUE(FAILED(h.graph->RenderFile(Utf8ToWide(path).c_str(), nullptr))) << c.name;
    EXPECT_EQ(ListFilters(h.graph.Get()).size(), c.filtersLeft) << c.name;
  }
  ManagerHolder h;
  // A missing file fails with VFW_E_NOT_FOUND before the direct route adds anything.
  EXPECT_EQ(h.graph->RenderFile(Utf8ToWide(folder_.File("gone.flv")).c_str(), nullptr), VFW_E_NOT_FOUND);
}

}  // namespace
