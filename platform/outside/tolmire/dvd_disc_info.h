#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dshow/base/dvd_interfaces.h"

struct dvd_reader_s;

namespace tolmire {

class DvdDiscView;
class IsolatedReport;
class NavSession;

struct DvdAudioStreamInfo {
  DVD_AUDIO_FORMAT format = DVD_AudioFormat_Other;
  DWORD frequency = 48000;
  BYTE channels = 2;
  WORD language = 0;
};

// What a title set's IFO says of its streams. Missing when the IFO (and
// its backup) cannot be read: the set's titles then cannot play.
struct DvdTitleSetInfo {
  DVD_VideoAttributes video{4, 3, 25, 720, 576};
  DVD_VideoAttributes menuVideo{4, 3, 25, 720, 576};
  std::vector<DvdAudioStreamInfo> audio;
  std::vector<WORD> subpictureLanguages;
};

struct DvdTitleInfo {
  int titleSet = 0;
  int titleInSet = 0;
  int chapters = 0;
  int angles = 1;
  DVD_HMSF_TIMECODE length{};
  ULONG timeCodeFlags = DVD_TC_FLAG_25fps;
  std::int64_t length100ns = 0;
  // Logical stream n plays physical stream audio[n] (-1: not in this
  // title); the same for subpictures (for 4:3 and for wide pictures).
  std::array<int, 8> audioPhysical{};
  std::array<int, 32> subpictureNarrow{};
  std::array<int, 32> subpictureWide{};
  bool readable = false;
};

// The disc's structure from its IFO files, read once when the disc is
// opened (libdvdread): titles with their lengths, chapters and streams,
// the title sets' stream attributes, the volume's name and count. Not
// changed afterwards, so any thread may read it.
//
// A scratched disc or a bad copy must not take the program down, and
// libdvdread and libdvdnav can fault on damaged IFO files. So each IFO's
// own sizes and table offsets are checked against the file before the
// library sees it (dvd_ifo_check.h), and where it is missing or fails, its
// backup (.BUP) is checked and, in a disc folder, shown to the libraries
// in its place (dvd_disc_view.h). A VIDEO_TS.IFO that neither saves refuses
// the disc, a title set's leaves that set's titles unplayable. Nothing in
// a disc folder that is not a regular file is handed over either. Then
// the libraries read the disc once in a child process (isolated_run.h),
// opening every IFO and jumping to every title as playing it would (its
// start and its end, where the IFO's commands run): a title set they fault
// in is left out too, a title libdvdnav refuses is unplayable, and a fault
// outside any title set, or in reaching a left-out one, refuses the disc.
// When the disc's first play leads where libdvdnav cannot go on (its
// machine then plays nothing, not even a title asked for), a disc folder
// is shown with a first play that jumps to the first playable title.
class DvdDiscInfo {
 public:
  // Null with `error` set when the path is no DVD-Video disc, folder or
  // image, its VIDEO_TS.IFO and backup cannot be read or are damaged, its
  // folder holds what is not a regular file, or the libraries fault on it.
  // Blocks while the child process reads the disc.
  static std::unique_ptr<DvdDiscInfo> Open(const std::string& path, std::string& error);
  ~DvdDiscInfo();

  // The path libdvdread opens: a folder that holds VIDEO_TS, an image or a
  // device, or the view of a folder that stands in for it while this lives.
  const std::string& Location() const { return location_; }
  // The disc's own folder, image or device: Location() but for a view.
  const std::string& DiscLocation() const { return discLocation_; }
  const std::string& VolumeLabel() const { return volumeLabel_; }
  int Titles() const { return int(titles_.size()); }
  // Titles count from 1; null outside the disc.
  const DvdTitleInfo* Title(int title) const;
  // Title sets count from 1; null outside the disc or when unreadable.
  const DvdTitleSetInfo* TitleSet(int titleSet) const;
  const DVD_VideoAttributes& ManagerMenuVideo() const { return managerMenuVideo_; }
  int Volumes() const { return volumes_; }
  int Volume() const { return volume_; }
  DVD_DISC_SIDE Side() const { return side_; }
  bool HasFirstPlay() const { return hasFirstPlay_; }
  // The regions the video manager lets the disc play in, by bit (bit n-1:
  // region n); every bit for a disc free of regions.
  unsigned Regions() const { return regions_; }

  // The folder or image path as a caller gave it, made into what
  // libdvdread opens (a VIDEO_TS folder becomes its parent); empty when
  // nothing is there.
  static std::string Locate(const std::string& path);

 public:
  // The child's side of opening (isolated_run.h): the task and its name.
  static constexpr const char* kProbeTask = "tolmire-disc-probe";
  static void ProbeTask(const std::string& argument, IsolatedReport& report);

 private:
  // What may be read: title sets by number (index 0 unused), and titles
  // that libdvdnav would not jump to.
  struct DiscPlan {
    std::vector<bool> usableSets;
    std::vector<int> refusedTitles;
    bool deadStart = false;  // libdvdnav's machine stops in the first play
  };
  // What the child process reports as it goes.
  static constexpr int kSetsDone = 1;
  static constexpr int kProbingLeftOut = 2;
  static constexpr int kProbingStart = 3;
  static constexpr int kDeadStart = 4;
  static constexpr int kProbingSet = 1000;    // + the title set
  static constexpr int kRefusedTitle = 2000;  // + the title

  // Reads the IFO files that `plan` allows; marks each title set on
  // `report` (in the child) before reading it.
  bool Read(dvd_reader_s* reader, const std::string& location, const DiscPlan& plan, IsolatedReport* report,
            std::string& error);
  // Child side: libdvdnav plays the disc's start, jumps to every readable
  // title, reads its start and its end; then to the titles of left-out sets.
  void ProbeTitles(IsolatedReport& report, const DiscPlan& plan) const;
  // Whether the disc's start gets libdvdnav's machine going: false when it
  // stops or fails before anything is read.
  static bool StartsPlaying(NavSession& session, const DiscPlan& plan);
  // Reads on until the title is left, the disc stops or fails, or
  // `events` have passed.
  static void ProbeReading(NavSession& session, int events);
  static constexpr int kProbeStartEvents = 64;
  static constexpr int kProbeEndEvents = 512;
  // Parent side: runs Read and ProbeTitles in a child, narrowing `plan`
  // until they get through; false (with `error`) when the disc as a whole
  // cannot be read safely.
  static bool ProbeInChild(const std::string& location, DiscPlan& plan, std::string& error);
  static std::string ProbeArgument(const std::string& location, const DiscPlan& plan);

  std::string location_;
  std::unique_ptr<DvdDiscView> view_;  // what location_ names, when a view
  std::string discLocation_;
  std::string volumeLabel_;
  std::vector<DvdTitleInfo> titles_;
  std::vector<std::optional<DvdTitleSetInfo>> titleSets_;
  DVD_VideoAttributes managerMenuVideo_{4, 3, 25, 720, 576};
  int volumes_ = 1;
  int volume_ = 1;
  DVD_DISC_SIDE side_ = DVD_SIDE_A;
  bool hasFirstPlay_ = true;
  unsigned regions_ = 0xFF;
};

// Hours, minutes, seconds and frames of a length in 100 ns units.
DVD_HMSF_TIMECODE HmsfFromTime(std::int64_t time100ns, int framesPerSecond);
// The other way.
std::int64_t TimeFromHmsf(const DVD_HMSF_TIMECODE& time, int framesPerSecond);

}  // namespace tolmire
