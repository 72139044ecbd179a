#include "platform/outside/tolmire/dvd_disc_info.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/com/reference_time.h"
#include "platform/outside/tolmire/dvd_disc_view.h"
#include "platform/outside/tolmire/dvd_ifo_check.h"
#include "platform/outside/tolmire/dvd_pack.h"
#include "platform/outside/tolmire/isolated_run.h"
#include "platform/outside/tolmire/nav_session.h"

namespace tolmire {
namespace {

namespace fs = std::filesystem;

// libdvdread reports through this; its messages are not the user's business.
void Quiet(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietLogger{Quiet};

struct ReaderCloser {
  void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
  void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using Reader = std::unique_ptr<dvd_reader_t, ReaderCloser>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

int Bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

int FramesPerSecond(const dvd_time_t& time) { return ((time.frame_u >> 6) & 0x03) == 3 ? 30 : 25; }

std::int64_t TimeOf(const dvd_time_t& time) {
  const int fps = FramesPerSecond(time);
  const std::int64_t seconds = Bcd(time.hour) * 3600 + Bcd(time.minute) * 60 + Bcd(time.second);
  return seconds * kUnitsPerSecond + std::int64_t(Bcd(time.frame_u & 0x3F)) * kUnitsPerSecond / fps;
}

DVD_VideoAttributes VideoOf(const video_attr_t& attr) {
  DVD_VideoAttributes video{};
  const bool wide = attr.display_aspect_ratio == 3;
  video.ulAspectX = wide ? 16 : 4;
  video.ulAspectY = wide ? 9 : 3;
  const bool pal = attr.video_format == 1;
  video.ulFrameRate = pal ? 25 : 30;
  static constexpr int kWidths[] = {720, 704, 352, 352};
  video.ulSourceResolutionX = kWidths[attr.picture_size & 3];
  const int lines = pal ? 576 : 480;
  video.ulSourceResolutionY = (attr.picture_size & 3) == 3 ? lines / 2 : lines;
  return video;
}

DvdAudioStreamInfo AudioOf(const audio_attr_t& attr) {
  DvdAudioStreamInfo audio;
  switch (attr.audio_format) {
    case 0: audio.format = DVD_AudioFormat_AC3; break;
    case 2: audio.format = DVD_AudioFormat_MPEG1; break;
    case 3: audio.format = DVD_AudioFormat_MPEG2; break;
    case 4: audio.format = DVD_AudioFormat_LPCM; break;
    case 6: audio.format = DVD_AudioFormat_DTS; break;
    default: audio.format = DVD_AudioFormat_Other; break;
  }
  audio.frequency = attr.sample_frequency == 1 ? 96000 : 48000;
  audio.channels = BYTE(attr.channels + 1);
  // Only a stream whose type says "language" carries a code.
  if (attr.lang_type == 1 && std::isalpha(attr.lang_code >> 8) && std::isalpha(attr.lang_code & 0xFF))
    audio.language = MakeDvdLanguageCode(char(std::tolower(attr.lang_code >> 8)), char(std::tolower(attr.lang_code & 0xFF)));
  return audio;
}

WORD SubpictureLanguageOf(const subp_attr_t& attr) {
  if (attr.type != 1 || !std::isalpha(attr.lang_code >> 8) || !std::isalpha(attr.lang_code & 0xFF)) return 0;
  return MakeDvdLanguageCode(char(std::tolower(attr.lang_code >> 8)), char(std::tolower(attr.lang_code & 0xFF)));
}

// How long the child may take to read a disc's IFO files: a drive may
// have to spin up first.
constexpr std::chrono::milliseconds kProbeLimit{60'000};
// How long it may spend reading titles' starts and ends, well inside that.
constexpr std::chrono::milliseconds kProbeReadingBudget{20'000};
// No IFO is near this; a size past it is a damaged file system.
constexpr ssize_t kMaxIfoBlocks = 8192;

// The bytes of an IFO file or of its backup: false when it is missing.
bool ReadWholeFile(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain, std::vector<std::uint8_t>& bytes) {
  dvd_file_t* file = DVDOpenFile(reader, titleSet, domain);
  if (!file) return false;
  // Block by block: a read past the end fails whole, and a file cut
  // inside a block keeps what its last block holds.
  const ssize_t blocks = DVDFileSize(file);
  for (ssize_t b = 0; blocks >= 0 && blocks < kMaxIfoBlocks && b <= blocks; ++b) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 2048);
    const ssize_t got = DVDReadBytes(file, bytes.data() + at, 2048);
    bytes.resize(at + std::size_t(std::max<ssize_t>(got, 0)));
    if (got < 2048) break;
  }
  DVDCloseFile(file);
  return true;
}

std::string InfoFileName(int titleSet, bool backup) {
  char name[16];
  if (titleSet == 0) std::snprintf(name, sizeof name, "VIDEO_TS.%s", backup ? "BUP" : "IFO");
  else std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, backup ? "BUP" : "IFO");
  return name;
}

// An IFO file's bytes, or its backup's where the file is missing or fails
// its check.
struct InfoFile {
  std::vector<std::uint8_t> bytes;
  bool fromBackup = false;
  std::string why;  // set when neither can be used: what is wrong with each
};

InfoFile ReadInfoFile(dvd_reader_t* reader, int titleSet) {
  const IfoKind kind = titleSet == 0 ? IfoKind::kVideoManager : IfoKind::kTitleSet;
  InfoFile result;
  for (const bool backup : {false, true}) {
    std::vector<std::uint8_t> bytes;
    const std::string why = ReadWholeFile(reader, titleSet, backup ? DVD_READ_INFO_BACKUP_FILE : DVD_READ_INFO_FILE, bytes)
                                ? CheckIfoBytes(bytes, kind)
                                : "it is missing";
    if (why.empty()) {
      result.bytes = std::move(bytes);
      result.fromBackup = backup;
      result.why.clear();
      return result;
    }
    result.why += (backup ? "; " : "") + InfoFileName(titleSet, backup) + ": " + why;
  }
  return result;
}

std::string Trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

DVD_HMSF_TIMECODE HmsfFromTime(std::int64_t time, int fps) {
  if (time < 0) time = 0;
  if (fps <= 0) fps = 25;
  std::int64_t seconds = time / kUnitsPerSecond;
  const int frames = int((time % kUnitsPerSecond) * fps / kUnitsPerSecond);
  DVD_HMSF_TIMECODE t{};
  t.bHours = BYTE(std::min<std::int64_t>(seconds / 3600, 255));
  t.bMinutes = BYTE(seconds / 60 % 60);
  t.bSeconds = BYTE(seconds % 60);
  t.bFrames = BYTE(frames);
  return t;
}

std::int64_t TimeFromHmsf(const DVD_HMSF_TIMECODE& t, int fps) {
  if (fps <= 0) fps = 25;
  return std::int64_t(HmsfSeconds(t)) * kUnitsPerSecond + std::int64_t(t.bFrames) * kUnitsPerSecond / fps;
}

std::string DvdDiscInfo::Locate(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  fs::path p(path);
  // "…/VIDEO_TS/" names the same folder as "…/VIDEO_TS".
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  // "D:\" and the like from the other platform name nothing here.
  const fs::file_status status = fs::status(p, error);
  if (error || !fs::exists(status)) return {};
  if (fs::is_directory(status)) {
    std::string name = p.filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (name == "VIDEO_TS") return p.lexically_normal().parent_path().string();
    return p.lexically_normal().string();
  }
  return p.string();
}

const DvdTitleInfo* DvdDiscInfo::Title(int title) const {
  if (title < 1 || title > Titles()) return nullptr;
  return &titles_[title - 1];
}

const DvdTitleSetInfo* DvdDiscInfo::TitleSet(int titleSet) const {
  if (titleSet < 1 || titleSet > int(titleSets_.size()) || !titleSets_[titleSet - 1]) return nullptr;
  return &*titleSets_[titleSet - 1];
}

DvdDiscInfo::~DvdDiscInfo() = default;

std::unique_ptr<DvdDiscInfo> DvdDiscInfo::Open(const std::string& path, std::string& error) {
  std::string location = Locate(path);
  if (location.empty()) {
    error = "no DVD at \"" + path + "\"";
    return nullptr;
  }
  // libdvdread opens what it finds by name: a FIFO there would keep it
  // waiting for ever.
  if (std::string why = DvdDiscView::CheckFiles(location); !why.empty()) {
    error = why;
    return nullptr;
  }
  Reader reader(DVDOpen2(nullptr, &kQuietLogger, location.c_str()));
  if (!reader) {
    error = "libdvdread cannot open \"" + location + "\"";
    return nullptr;
  }
  // Only a folder can be shown with a backup in place of its IFO.
  const bool folder = !DvdDiscView::FilesFolder(location).empty();
  std::map<std::string, std::string> backups;
  // The files' own bytes first: what points outside them never reaches the library.
  const InfoFile manager = ReadInfoFile(reader.get(), 0);
  if (!manager.why.empty() || (manager.fromBackup && !folder)) {
    error = "\"" + location + "\" has no readable VIDEO_TS.IFO: " +
            (manager.why.empty() ? "VIDEO_TS.IFO is damaged, and an image cannot be read with its backup" : manager.why);
    return nullptr;
  }
  if (manager.fromBackup) backups[InfoFileName(0, false)] = InfoFileName(0, true);
  DiscPlan plan;
  plan.usableSets.assign(std::size_t(IfoTitleSetCount(manager.bytes)) + 1, false);
  // The disc as the libraries will see it: where it is and what its IFO files hold.
  std::string key = location + '\0' + std::string(manager.bytes.begin(), manager.bytes.end());
  for (std::size_t s = 1; s < plan.usableSets.size(); ++s) {
    const InfoFile set = ReadInfoFile(reader.get(), int(s));
    plan.usableSets[s] = set.why.empty() && (folder || !set.fromBackup);
    if (plan.usableSets[s] && set.fromBackup) backups[InfoFileName(int(s), false)] = InfoFileName(int(s), true);
    key += '\0' + std::to_string(set.bytes.size()) + '\0' + std::string(set.bytes.begin(), set.bytes.end());
  }
  std::unique_ptr<DvdDiscView> view;
  if (!backups.empty() && !(view = DvdDiscView::Make(location, backups, {}, error))) return nullptr;
  // Then the libraries, in a child process: a fault there costs the child.
  // The ripper opens the same disc again for every title it rips: what was
  // found out once holds while the files are the same.
  static std::mutex probedLock;
  static std::map<std::string, DiscPlan> probed;
  bool known = false;
  {
    std::lock_guard guard(probedLock);
    if (auto found = probed.find(key); found != probed.end()) {
      plan = found->second;
      known = true;
    }
  }
  if (!known && !ProbeInChild(view ? view->Location() : location, plan, error)) return nullptr;
  if (plan.deadStart && folder) {
    // The first play leads nowhere libdvdnav can go on from: shown a first
    // play that jumps to the first title that can play, its machine runs,
    // and the titles asked for can be reached.
    const std::vector<int> sets = IfoTitleSets(manager.bytes);
    int target = 0;
    for (int t = 1; t <= int(sets.size()) && target == 0; ++t) {
      const std::size_t set = std::size_t(sets[std::size_t(t - 1)]);
      if (set < plan.usableSets.size() && plan.usableSets[set] &&
          std::find(plan.refusedTitles.begin(), plan.refusedTitles.end(), t) == plan.refusedTitles.end())
        target = t;
    }
    std::vector<std::uint8_t> started = manager.bytes;
    if (target > 0 && RedirectFirstPlay(started, target)) {
      view = DvdDiscView::Make(location, backups, {{InfoFileName(0, false), started}}, error);
      if (!view) return nullptr;
      // The disc as it now starts is read once more.
      if (!known) {
        plan.refusedTitles.clear();
        if (!ProbeInChild(view->Location(), plan, error)) return nullptr;
        plan.deadStart = true;
      }
    }
  }
  if (!known) {
    std::lock_guard guard(probedLock);
    if (probed.size() > 16) probed.clear();
    probed[key] = plan;
  }

  const std::string shown = view ? view->Location() : location;
  if (view) {
    // The view is what the libraries read from here on.
    reader.reset(DVDOpen2(nullptr, &kQuietLogger, shown.c_str()));
    if (!reader) {
      error = "libdvdread cannot open \"" + shown + "\"";
      return nullptr;
    }
  }
  auto info = std::unique_ptr<DvdDiscInfo>(new DvdDiscInfo());
  if (!info->Read(reader.get(), shown, plan, nullptr, error)) return nullptr;
  info->view_ = std::move(view);
  info->discLocation_ = location;
  return info;
}

std::string DvdDiscInfo::ProbeArgument(const std::string& location, const DiscPlan& plan) {
  std::string argument;
  for (std::size_t set = 1; set < plan.usableSets.size(); ++set) argument += plan.usableSets[set] ? '1' : '0';
  return argument + ':' + location;
}

void DvdDiscInfo::ProbeTask(const std::string& argument, IsolatedReport& report) {
  const std::size_t colon = argument.find(':');
  if (colon == std::string::npos) return;
  DiscPlan plan;
  plan.usableSets.push_back(false);
  for (std::size_t i = 0; i < colon; ++i) plan.usableSets.push_back(argument[i] == '1');
  const std::string location = argument.substr(colon + 1);
  Reader reader(DVDOpen2(nullptr, &kQuietLogger, location.c_str()));
  if (!reader) return;
  DvdDiscInfo info;
  std::string ignored;
  if (!info.Read(reader.get(), location, plan, &report, ignored)) return;
  info.ProbeTitles(report, plan);
}

// A started copy of the program that is to read a disc does so before its main.
[[maybe_unused]] const bool kProbeTaskRegistered = RegisterIsolatedTask(DvdDiscInfo::kProbeTask, &DvdDiscInfo::ProbeTask);

bool DvdDiscInfo::ProbeInChild(const std::string& location, DiscPlan& plan, std::string& error) {
  // Each try that faults in a title set leaves that set out of the next.
  for (std::size_t attempt = 0; attempt < plan.usableSets.size() + 1; ++attempt) {
    const IsolatedOutcome outcome = RunIsolated(kProbeTask, ProbeArgument(location, plan), kProbeLimit);
    if (outcome.finished) {
      plan.deadStart = false;
      for (int mark : outcome.marks) {
        if (mark >= kRefusedTitle) plan.refusedTitles.push_back(mark - kRefusedTitle);
        if (mark == kDeadStart) plan.deadStart = true;
      }
      return true;
    }
    // Where it stopped: in a title set, or before any (the disc as a whole).
    int set = 0;
    for (int mark : outcome.marks) {
      if (mark >= kProbingSet && mark < kRefusedTitle) set = mark - kProbingSet;
      if (mark == kSetsDone || mark == kProbingLeftOut || mark == kProbingStart) set = 0;
    }
    if (set <= 0 || std::size_t(set) >= plan.usableSets.size() || !plan.usableSets[std::size_t(set)]) {
      error = "reading \"" + location + "\" " + (outcome.timedOut ? "does not end" : "fails inside libdvdread or libdvdnav");
      return false;
    }
    plan.usableSets[std::size_t(set)] = false;
  }
  error = "reading \"" + location + "\" fails inside libdvdread or libdvdnav";
  return false;
}

void DvdDiscInfo::ProbeTitles(IsolatedReport& report, const DiscPlan& plan) const {
  std::string error;
  std::unique_ptr<NavSession> session = NavSession::Open(location_, error);
  if (!session) return;
  // A refused jump can leave libdvdnav's machine without a title set: the
  // next command would read through it. So a fresh session after one.
  const auto fresh = [&] {
    session = NavSession::Open(location_, error);
    return session != nullptr;
  };
  // The disc's own start, as a player begins it: in the fresh session, as
  // libdvdnav runs the first play again before the first jump.
  report.Mark(kProbingStart);
  if (!StartsPlaying(*session, plan)) report.Mark(kDeadStart);
  if (!fresh()) return;
  // Reading costs time on a real drive: past the budget only the jumps are tried.
  const auto readingEnds = std::chrono::steady_clock::now() + kProbeReadingBudget;
  for (int t = 1; t <= Titles(); ++t) {
    const DvdTitleInfo& title = titles_[std::size_t(t - 1)];
    if (!title.readable) continue;
    report.Mark(kProbingSet + title.titleSet);
    if (!session->PartPlay(t, 1)) {
      report.Mark(kRefusedTitle + t);
      if (!fresh()) return;
      continue;
    }
    if (std::chrono::steady_clock::now() > readingEnds) continue;
    // The title's first commands and cell, then its last cell and the
    // commands after it: libdvdnav's machine runs what the IFO says there.
    ProbeReading(*session, kProbeStartEvents);
    const std::int64_t nearEnd = std::max<std::int64_t>(0, title.length100ns - kUnitsPerSecond / 2);
    if (session->PartPlay(t, std::max(1, title.chapters)) &&
        session->TimeSearch(std::uint64_t(ReferenceTimeToPts(nearEnd))))
      ProbeReading(*session, kProbeEndEvents);
  }
  // A left-out title set may still be reached through the disc's own menus.
  // The navigator stops reading as soon as libdvdnav enters it, but
  // libdvdnav loads it first: that must fail or succeed, not fault.
  report.Mark(kProbingLeftOut);
  for (int t = 1; t <= Titles(); ++t) {
    const DvdTitleInfo& title = titles_[std::size_t(t - 1)];
    const std::size_t set = std::size_t(title.titleSet);
    if (set < 1 || set >= plan.usableSets.size() || plan.usableSets[set]) continue;
    session->PartPlay(t, 1);
    if (!fresh()) return;
  }
}

bool DvdDiscInfo::StartsPlaying(NavSession& session, const DiscPlan& plan) {
  for (int i = 0; i < kProbeStartEvents; ++i) {
    const NavEvent event = session.Next();
    switch (event.kind) {
      case NavEvent::Kind::kError:
      case NavEvent::Kind::kStop:
        return false;
      case NavEvent::Kind::kBlock:
      case NavEvent::Kind::kNavPacket:
        return true;
      case NavEvent::Kind::kVtsChange:
        // Into a left-out set the navigator does not follow; the machine
        // runs all the same, and a title asked for is reached from there.
        if (event.titleSet >= 1 &&
            (std::size_t(event.titleSet) >= plan.usableSets.size() || !plan.usableSets[std::size_t(event.titleSet)]))
          return true;
        break;
      case NavEvent::Kind::kStill:
        session.StillSkip();
        break;
      case NavEvent::Kind::kWait:
        session.WaitSkip();
        break;
      default:
        break;
    }
  }
  return true;
}

void DvdDiscInfo::ProbeReading(NavSession& session, int events) {
  bool read = false;
  for (int i = 0; i < events; ++i) {
    const NavEvent event = session.Next();
    switch (event.kind) {
      case NavEvent::Kind::kError:
      case NavEvent::Kind::kStop:
        return;
      case NavEvent::Kind::kVtsChange:
        if (read) return;  // out of the title
        break;
      case NavEvent::Kind::kBlock:
        read = true;
        break;
      case NavEvent::Kind::kStill:
        session.StillSkip();
        break;
      case NavEvent::Kind::kWait:
        session.WaitSkip();
        break;
      default:
        break;
    }
  }
}

bool DvdDiscInfo::Read(dvd_reader_s* reader, const std::string& location, const DiscPlan& plan,
                       IsolatedReport* report, std::string& error) {
  Ifo vmg(ifoOpen(reader, 0));
  if (!vmg || !vmg->vmgi_mat || !vmg->tt_srpt) {
    error = "\"" + location + "\" has no readable VIDEO_TS.IFO";
    return false;
  }
  location_ = location;
  const vmgi_mat_t& mat = *vmg->vmgi_mat;
  volumes_ = std::max<int>(1, mat.vmg_nr_of_volumes);
  volume_ = std::max<int>(1, mat.vmg_this_volume_nr);
  side_ = mat.disc_side == 2 ? DVD_SIDE_B : DVD_SIDE_A;
  hasFirstPlay_ = mat.first_play_pgc != 0;
  // The category's second byte names the regions the disc must not play in.
  regions_ = ~(mat.vmg_category >> 16) & 0xFFu;
  managerMenuVideo_ = VideoOf(mat.vmgm_video_attr);

  char volumeId[33] = {};
  unsigned char setId[128] = {};
  if (DVDUDFVolumeInfo(reader, volumeId, sizeof volumeId, setId, sizeof setId) == 0 ||
      DVDISOVolumeInfo(reader, volumeId, sizeof volumeId, setId, sizeof setId) == 0)
    volumeLabel_ = Trimmed(volumeId);

  // Title sets: attributes and program chains, kept open while the titles
  // are read. A set whose IFO failed its check stays unread: its titles
  // cannot play.
  const int sets = std::min<int>(mat.vmg_nr_of_title_sets, int(plan.usableSets.size()) - 1);
  std::vector<Ifo> setIfos(std::size_t(std::max(sets, 0)));
  titleSets_.assign(setIfos.size(), std::nullopt);
  for (int s = 1; s <= sets; ++s) {
    if (!plan.usableSets[std::size_t(s)]) continue;
    if (report) report->Mark(kProbingSet + s);
    Ifo vts(ifoOpen(reader, s));
    if (!vts || !vts->vtsi_mat) continue;
    const vtsi_mat_t& v = *vts->vtsi_mat;
    DvdTitleSetInfo set;
    set.video = VideoOf(v.vts_video_attr);
    set.menuVideo = VideoOf(v.vtsm_video_attr);
    for (int a = 0; a < std::min<int>(v.nr_of_vts_audio_streams, 8); ++a) set.audio.push_back(AudioOf(v.vts_audio_attr[a]));
    for (int p = 0; p < std::min<int>(v.nr_of_vts_subp_streams, 32); ++p)
      set.subpictureLanguages.push_back(SubpictureLanguageOf(v.vts_subp_attr[p]));
    titleSets_[std::size_t(s - 1)] = std::move(set);
    setIfos[std::size_t(s - 1)] = std::move(vts);
  }
  if (report) report->Mark(kSetsDone);

  for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
    const title_info_t& entry = vmg->tt_srpt->title[t];
    DvdTitleInfo title;
    title.titleSet = entry.title_set_nr;
    title.titleInSet = entry.vts_ttn;
    title.chapters = entry.nr_of_ptts;
    title.angles = std::max<int>(1, entry.nr_of_angles);
    title.audioPhysical.fill(-1);
    title.subpictureNarrow.fill(-1);
    title.subpictureWide.fill(-1);
    const int set = entry.title_set_nr;
    ifo_handle_t* vts = set >= 1 && set <= sets ? setIfos[std::size_t(set - 1)].get() : nullptr;
    const bool refused = std::find(plan.refusedTitles.begin(), plan.refusedTitles.end(), t + 1) != plan.refusedTitles.end();
    if (vts && !refused && vts->vts_ptt_srpt && vts->vts_pgcit && entry.vts_ttn >= 1 &&
        entry.vts_ttn <= vts->vts_ptt_srpt->nr_of_srpts) {
      const ttu_t& unit = vts->vts_ptt_srpt->title[entry.vts_ttn - 1];
      const int pgcn = unit.nr_of_ptts > 0 ? unit.ptt[0].pgcn : 0;
      if (pgcn >= 1 && pgcn <= vts->vts_pgcit->nr_of_pgci_srp && vts->vts_pgcit->pgci_srp[pgcn - 1].pgc) {
        const pgc_t& pgc = *vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        // A title may span several program chains; its length is theirs together.
        std::int64_t length = 0;
        int lastPgcn = 0;
        for (int c = 0; c < unit.nr_of_ptts; ++c) {
          const int n = unit.ptt[c].pgcn;
          if (n == lastPgcn || n < 1 || n > vts->vts_pgcit->nr_of_pgci_srp || !vts->vts_pgcit->pgci_srp[n - 1].pgc)
            continue;
          length += TimeOf(vts->vts_pgcit->pgci_srp[n - 1].pgc->playback_time);
          lastPgcn = n;
        }
        const int fps = FramesPerSecond(pgc.playback_time);
        title.length100ns = length;
        title.length = HmsfFromTime(length, fps);
        title.timeCodeFlags = fps == 30 ? DVD_TC_FLAG_30fps : DVD_TC_FLAG_25fps;
        for (int a = 0; a < 8; ++a)
          if (pgc.audio_control[a] & 0x8000) title.audioPhysical[a] = (pgc.audio_control[a] >> 8) & 0x07;
        for (int p = 0; p < 32; ++p) {
          if (!(pgc.subp_control[p] & 0x80000000u)) continue;
          title.subpictureNarrow[p] = (pgc.subp_control[p] >> 24) & 0x1F;
          title.subpictureWide[p] = (pgc.subp_control[p] >> 16) & 0x1F;
        }
        title.readable = true;
      }
    }
    titles_.push_back(title);
  }
  return true;
}

}  // namespace tolmire
