// Damaged IFO files, as a scratched disc or a bad copy has them: the disc
// is refused with a reason, or the title sets the damage reaches are left
// out, and nothing faults on the way (these copies made libdvdread free
// twice, and libdvdnav read through a null pointer, when handed over).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "platform/com/unknown.h"
#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_ifo_check.h"
#include "platform/outside/tolmire/isolated_run.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/support/case_names.h"
#include "tests/support/damaged_media.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using tolmire::DvdDiscInfo;
using tolmire::IfoKind;

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, v >> 16);
  PutU16(b, at + 2, v & 0xFFFF);
}
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

TEST(DvdIfoCheckTest, PassesTheFixturesFilesAndNamesWhatPointsOutsideThem) {
  const fs::path folder = dvd_fixture::Folder() / "VIDEO_TS";
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"})
    EXPECT_EQ("", tolmire::CheckIfoBytes(FileBytes(folder / name), IfoKind::kVideoManager)) << name;
  for (const char* name : {"VTS_01_0.IFO", "VTS_02_0.IFO", "VTS_03_0.IFO", "VTS_01_0.BUP"})
    EXPECT_EQ("", tolmire::CheckIfoBytes(FileBytes(folder / name), IfoKind::kTitleSet)) << name;
  EXPECT_EQ(3, tolmire::IfoTitleSetCount(FileBytes(folder / "VIDEO_TS.IFO")));

  const std::vector<std::uint8_t> manager = FileBytes(folder / "VIDEO_TS.IFO");
  const std::vector<std::uint8_t> set = FileBytes(folder / "VTS_01_0.IFO");
  // The title set's program chain table and its first chain.
  const std::size_t pgcit = std::size_t(U32(set, 0xCC)) * 2048;
  const std::size_t chain = pgcit + U32(set, pgcit + 8 + 4);
  struct Case {
    const char* what;
    IfoKind kind;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"empty", IfoKind::kVideoManager, [](auto& b) { b.clear(); }},
      {"cut to one sector", IfoKind::kVideoManager, [](auto& b) { b.resize(2048); }},
      {"cut to half", IfoKind::kTitleSet, [](auto& b) { b.resize(b.size() / 2); }},
      {"a title set's head", IfoKind::kVideoManager, [&](auto& b) { b = set; }},
      {"more sectors than the file", IfoKind::kTitleSet, [](auto& b) { PutU32(b, 0x1C, 400); }},
      {"the head's last byte past the end", IfoKind::kVideoManager, [](auto& b) { PutU32(b, 0x80, 0x7FFFFFFF); }},
      {"the title table past the end", IfoKind::kVideoManager, [](auto& b) { PutU32(b, 0xC4, 0x7FFF0000); }},
      {"no title table", IfoKind::kVideoManager, [](auto& b) { PutU32(b, 0xC4, 0); }},
      {"a title in title set 9", IfoKind::kVideoManager,
       [](auto& b) { b[std::size_t(U32(b, 0xC4)) * 2048 + 8 + 6] = 9; }},
      {"the program chain table past the end", IfoKind::kTitleSet, [](auto& b) { PutU32(b, 0xCC, 0x7FFF0000); }},
      {"the program chain table's last byte past the end", IfoKind::kTitleSet,
       [&](auto& b) { PutU32(b, pgcit + 4, 0x00FFFFFF); }},
      {"a chain starting past its table", IfoKind::kTitleSet, [&](auto& b) { PutU32(b, pgcit + 8 + 4, 0x00FFFF00); }},
      {"more programs than cells", IfoKind::kTitleSet, [&](auto& b) { b[chain + 2] = std::uint8_t(b[chain + 3] + 1); }},
      {"a program at a cell the chain lacks", IfoKind::kTitleSet,
       [&](auto& b) { b[chain + U16(b, chain + 0xE6)] = 0xEE; }},
      {"the cell table past the chain", IfoKind::kTitleSet, [&](auto& b) { PutU16(b, chain + 0xE8, 0xFFF0); }},
      {"a normal cell marked first of an angle block", IfoKind::kTitleSet,
       [&](auto& b) { b[chain + U16(b, chain + 0xE8) + 5 * 24] |= 0x40; }},
      {"an angle block that does not end", IfoKind::kTitleSet,
       [&](auto& b) { b[chain + U16(b, chain + 0xE8) + (b[chain + 3] - 1) * 24] |= 0x50; }},
      {"a cell command the chain lacks", IfoKind::kTitleSet,
       [&](auto& b) { b[chain + U16(b, chain + 0xE8) + 3] = 9; }},
      {"a part in a chain the set lacks", IfoKind::kTitleSet,
       [&](auto& b) {
         const std::size_t ptt = std::size_t(U32(b, 0xC8)) * 2048;
         PutU16(b, ptt + U32(b, ptt + 8), 77);
       }},
      {"the first-play chain past the head", IfoKind::kVideoManager, [](auto& b) { PutU32(b, 0x84, 0x7000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = c.kind == IfoKind::kVideoManager ? manager : set;
    c.damage(bytes);
    EXPECT_NE("", tolmire::CheckIfoBytes(bytes, c.kind));
  }
}

// Tasks for the child processes below, registered as the program starts
// (a started copy runs its task there and ends).
void MarksItsArgument(const std::string& argument, tolmire::IsolatedReport& report) {
  report.Mark(std::stoi(argument));
  report.Mark(2);
}
void FaultsAfterAMark(const std::string&, tolmire::IsolatedReport& report) {
  report.Mark(7);
  std::raise(SIGSEGV);  // as a library reading through a null pointer
  report.Mark(8);
}
void Aborts(const std::string&, tolmire::IsolatedReport&) { std::abort(); }
void NeverEnds(const std::string&, tolmire::IsolatedReport& report) {
  report.Mark(3);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
const bool kTasks = tolmire::RegisterIsolatedTask("test-marks", MarksItsArgument) &&
                    tolmire::RegisterIsolatedTask("test-faults", FaultsAfterAMark) &&
                    tolmire::RegisterIsolatedTask("test-aborts", Aborts) &&
                    tolmire::RegisterIsolatedTask("test-never-ends", NeverEnds);

TEST(IsolatedRunTest, TellsHowFarWorkThatFaultsGot) {
  ASSERT_TRUE(kTasks);
  const tolmire::IsolatedOutcome fine = tolmire::RunIsolated("test-marks", "41", std::chrono::seconds(60));
  EXPECT_TRUE(fine.finished);
  EXPECT_EQ((std::vector<int>{41, 2}), fine.marks);

  const tolmire::IsolatedOutcome faulted = tolmire::RunIsolated("test-faults", "", std::chrono::seconds(60));
  EXPECT_FALSE(faulted.finished);
  EXPECT_FALSE(faulted.timedOut);
  EXPECT_EQ(std::vector<int>{7}, faulted.marks);

  const tolmire::IsolatedOutcome aborted = tolmire::RunIsolated("test-aborts", "", std::chrono::seconds(60));
  EXPECT_FALSE(aborted.finished);
  EXPECT_TRUE(aborted.marks.empty());
}

TEST(IsolatedRunTest, EndsWorkThatDoesNotEnd) {
  const auto start = std::chrono::steady_clock::now();
  // Long enough for the child to start and mark, short against the wait it would do.
  const tolmire::IsolatedOutcome hung = tolmire::RunIsolated("test-never-ends", "", std::chrono::seconds(20));
  EXPECT_FALSE(hung.finished);
  EXPECT_TRUE(hung.timedOut);
  EXPECT_EQ(std::vector<int>{3}, hung.marks);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

// Copies of the fixture with one IFO damaged, its backup kept or damaged too.
struct IfoDamage {
  const char* what;
  const char* file;
  DvdFileDamage damage;
  unsigned seed;
  bool keepBackup;
  DvdFileDamage backup;     // when not kept
  std::vector<int> unplayable;  // the titles that cannot play (the rest can)
};

using D = DvdFileDamage;
// Damage to the video manager and its backup refuses the disc.
const IfoDamage kRefusedDiscs[] = {
    {"VIDEO_TS.IFO and its backup cut to half", "VIDEO_TS.IFO", D::kCutToHalf, 1, false, D::kCutToHalf, {}},
    {"VIDEO_TS.IFO cut to one sector, no backup", "VIDEO_TS.IFO", D::kCutToOneSector, 1, false, D::kRemoved, {}},
    // These flips made libdvdread fault or abort (seeds found by trying).
    {"VIDEO_TS.IFO with flipped bits (83), no backup", "VIDEO_TS.IFO", D::kFlippedBits, 83, false, D::kRemoved, {}},
    {"VIDEO_TS.IFO with flipped bits (148), no backup", "VIDEO_TS.IFO", D::kFlippedBits, 148, false, D::kRemoved, {}},
    {"VIDEO_TS.IFO with flipped bits (169), no backup", "VIDEO_TS.IFO", D::kFlippedBits, 169, false, D::kRemoved, {}},
};
// Damage to a title set loses that set's titles only; an intact backup
// stands in for a damaged IFO.
const IfoDamage kPartlyReadableDiscs[] = {
    {"VIDEO_TS.IFO cut to one sector, backup intact", "VIDEO_TS.IFO", D::kCutToOneSector, 1, true, D::kRemoved, {}},
    {"VIDEO_TS.IFO cut to half, backup intact", "VIDEO_TS.IFO", D::kCutToHalf, 1, true, D::kRemoved, {}},
    {"VTS_01_0.IFO cut to one sector, backup intact", "VTS_01_0.IFO", D::kCutToOneSector, 1, true, D::kRemoved, {}},
    {"VTS_02_0.IFO cut to one sector, backup intact", "VTS_02_0.IFO", D::kCutToOneSector, 1, true, D::kRemoved, {}},
    {"VTS_02_0.IFO cut to one sector, no backup", "VTS_02_0.IFO", D::kCutToOneSector, 1, false, D::kRemoved, {2}},
    // A flipped command byte (59) and cell kind (168): libdvdnav asserts on them while playing.
    {"VTS_01_0.IFO with flipped bits (59), no backup", "VTS_01_0.IFO", D::kFlippedBits, 59, false, D::kRemoved, {1}},
    {"VTS_01_0.IFO with flipped bits (168), no backup", "VTS_01_0.IFO", D::kFlippedBits, 168, false, D::kRemoved, {1}},
    {"VTS_02_0.IFO's table past its end, no backup", "VTS_02_0.IFO", D::kTablePastEnd, 1, false, D::kRemoved, {2}},
    // The libraries read a missing IFO's backup.
    {"VTS_03_0.IFO removed, backup intact", "VTS_03_0.IFO", D::kRemoved, 1, true, D::kRemoved, {}},
};

std::string BackupOf(const std::string& file) { return file.substr(0, file.size() - 3) + "BUP"; }

class DamagedIfoCopy : public ::testing::TestWithParam<IfoDamage> {
 protected:
  void SetUp() override {
    const IfoDamage& c = GetParam();
    ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc_));
    ASSERT_TRUE(DamageDvdFile(disc_, c.file, c.damage, c.seed));
    if (!c.keepBackup) {
      ASSERT_TRUE(DamageDvdFile(disc_, BackupOf(c.file), c.backup));
    }
  }
  bool Unplayable(int title) const {
    const std::vector<int>& u = GetParam().unplayable;
    return std::find(u.begin(), u.end(), title) != u.end();
  }
  TempFolder temp_;
  fs::path disc_ = temp_.Path() / "disc";
};

class DvdRefusedDiscTest : public DamagedIfoCopy {};

TEST_P(DvdRefusedDiscTest, IsRefusedWithAReasonAndNoGraph) {
  std::string error;
  EXPECT_FALSE(DvdDiscInfo::Open(disc_.string(), error));
  EXPECT_NE("", error);
  // No graph, so the program says it found no DVD it can open.
  EXPECT_EQ(0, fpCreateDVDGraph(disc_.c_str()));
  EXPECT_EQ(nullptr, gpIMCptr);
  EXPECT_EQ(nullptr, gpIDvdC2ptr);
}

INSTANTIATE_TEST_SUITE_P(Copies, DvdRefusedDiscTest, ::testing::ValuesIn(kRefusedDiscs),
                         testsupport::NameFromField(&IfoDamage::what));

class DvdPartlyReadableDiscTest : public DamagedIfoCopy {};

TEST_P(DvdPartlyReadableDiscTest, LosesOnlyTheDamagedTitleSets) {
  std::string error;
  const std::unique_ptr<DvdDiscInfo> disc = DvdDiscInfo::Open(disc_.string(), error);
  ASSERT_TRUE(disc) << error;
  ASSERT_EQ(dvd_fixture::kTitles, disc->Titles());
  for (int t = 1; t <= disc->Titles(); ++t) EXPECT_EQ(!Unplayable(t), disc->Title(t)->readable) << "title " << t;
}

// Every title asked for in turn, as the title list is filled, twice over:
// a damaged title gives the DVD error, the others still play, and closing
// leaks nothing.
TEST_P(DvdPartlyReadableDiscTest, VisitingEveryTitleGivesErrorsNotFaults) {
  const long objects = CUnknown::LiveObjects();
  {
    dvd_test::GraphUnderTest graph(disc_);
    ASSERT_TRUE(graph.Opened());
    graph.Deliver();
    ASSERT_EQ(S_OK, graph.control->Run());
    for (int pass = 0; pass < 2; ++pass) {
      for (int t = 1; t <= dvd_fixture::kTitles; ++t) {
        SCOPED_TRACE("title " + std::to_string(t));
        const HRESULT hr = graph.dvd->PlayChapterInTitle(ULONG(t), 1, DVD_CMD_FLAG_Block);
        if (Unplayable(t)) {
          EXPECT_TRUE(FAILED(hr));
          EXPECT_TRUE(graph.WaitForEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected));
          continue;
        }
        EXPECT_EQ(S_OK, hr);
        EXPECT_TRUE(graph.WaitFor([&] {
          return graph.Domain() == DVD_DOMAIN_Title && graph.Location().TitleNum == ULONG(t);
        }));
      }
    }
    EXPECT_EQ(S_OK, graph.control->Stop());
  }
  EXPECT_EQ(objects, CUnknown::LiveObjects());
}

INSTANTIATE_TEST_SUITE_P(Copies, DvdPartlyReadableDiscTest, ::testing::ValuesIn(kPartlyReadableDiscs),
                         testsupport::NameFromField(&IfoDamage::what));

// Seeded flips all over each IFO without a backup: whatever they hit, the
// disc is refused with a reason or opens, and the test program lives on.
TEST(DvdDamagedIfoSweepTest, FlippedBitsAnywhereNeverFault) {
  TempFolder temp;
  int refused = 0, opened = 0;
  for (const char* file : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO"}) {
    for (unsigned seed = 1000; seed < 1005; ++seed) {
      SCOPED_TRACE(std::string(file) + " seed " + std::to_string(seed));
      const fs::path disc = temp.Path() / (std::string(file) + std::to_string(seed));
      ASSERT_TRUE(dvd_fixture::CopyWithLinkedVobs(disc));
      ASSERT_TRUE(DamageDvdFile(disc, file, DvdFileDamage::kFlippedBits, seed));
      ASSERT_TRUE(DamageDvdFile(disc, BackupOf(file), DvdFileDamage::kRemoved));
      std::string error;
      const std::unique_ptr<DvdDiscInfo> info = DvdDiscInfo::Open(disc.string(), error);
      if (info) {
        ++opened;
        // What is left to play is what was read.
        for (int t = 1; t <= info->Titles(); ++t) {
          if (info->Title(t)->readable) {
            EXPECT_TRUE(info->TitleSet(info->Title(t)->titleSet)) << "title " << t;
          }
        }
      } else {
        ++refused;
        EXPECT_NE("", error);
      }
    }
  }
  EXPECT_EQ(15, refused + opened);
}

}  // namespace
