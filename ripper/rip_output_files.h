#pragma once

#include <string>

#include "engine/param_container.h"
#include "ripper/output_profile.h"

// Where a title's file goes and what it is called: the output folder, a
// subdirectory named after the disc, the title's name and an extension
// chosen by format and container; then the sarvex arguments for it.
//
// Every name made here stays inside the output folder: the subdirectory
// comes from the disc (its volume label, or the folder it was opened from)
// and is made safe first.
//
// While a title is ripped its file is written under a temporary name beside
// the final one (RipTemporaryPath), and only a closed file is moved to the
// title's name (KeepRipOutput): a rip that failed, or a program that was
// killed, leaves nothing under the title's name. UI thread, but for the
// registry of temporaries in use, which any thread may ask.

// The longest output path a writer is given, in bytes: it must fit one
// argument slot of sarvex's vector.
inline constexpr std::size_t kMaxRipOutputPathBytes = CParamContainer::kMaxArgumentBytes;

// The subdirectory when the disc tells nothing about itself.
inline constexpr const char* kUnknownSubdirectory = "unknow";

// A disc's volume label as a folder name: trimmed, "unknow" when empty, the
// characters no file name may hold (and control characters) replaced by
// "_", and a name of dots only ("." or "..") made of "_" so it cannot step
// out of the output folder.
std::string MakeSubdirectoryName(const std::string& label);

// The subdirectory a rip uses: `subdirectory`, or when it is "unknow" (any
// case) the last component of the DVD path, made safe the same way.
std::string RipSubdirectory(const std::string& subdirectory, const std::string& dvdPath);

// The parts of a title's output path.
struct RipOutputPlace {
  std::string outPath;       // the output folder (OutPath), with or without a trailing '/'
  std::string subdirectory;  // made safe already
  std::string titleName;     // "Title%02d"
};

// The output folder joined with the subdirectory, ending in '/'.
std::string RipOutputFolder(const RipOutputPlace& place);
// Creates every missing level of the folder; false with a reason when it cannot.
bool MakeRipOutputFolder(const RipOutputPlace& place, std::string& error);

// "Title01.mp4", or "Title01_2.mp4", "_3", ... when taken: a name no file
// has. False with a reason when the path (or the temporary name it is
// written under) would be longer than kMaxRipOutputPathBytes or no free name
// is found; `path` is then left alone.
bool MakeOutputFileName(const RipOutputPlace& place, const std::string& ext, std::string& path, std::string& error);

// The extension for the current format and container (and the audio codec
// some containers imply, set in the settings). False with a reason when the
// format writes nothing or the container gives no usable extension. For the
// RealMedia format the preset code of the profile is set too.
bool ChooseRipExtension(COutputProfile& profile, std::string& ext, std::string& error);

// Chooses the extension and name of the title's file (into the settings'
// output path) and, but for RealMedia, builds the sarvex arguments into
// `args`; they name the temporary file the title is written under. False
// with a reason when no file can be made.
bool PrepareOutput(COutputProfile& profile, const RipOutputPlace& place, int aspectX, int aspectY,
                   CParamContainer& args, std::string& error);

// The name a title's file is written under until it is closed:
// ".Title01.mp4.part-PID.mp4" beside "Title01.mp4". It ends in the final
// extension, as the writers tell the container by it; the process id tells
// a file of a rip still running from one a killed program left.
std::string RipTemporaryPath(const std::string& finalPath);

// Marks a temporary as being written by this process (or no longer):
// RemoveStaleRipTemporaries leaves it alone while marked.
void MarkRipTemporaryInUse(const std::string& temporaryPath, bool inUse);

// Removes the temporaries in `folder` that no running rip writes: ours from
// this process when not marked in use, and those of processes that are
// gone. Names that are not such temporaries are never touched. The number
// removed.
int RemoveStaleRipTemporaries(const std::string& folder);

// Moves the closed file at `temporaryPath` to `finalPath`, never over a
// file: when that name was taken meanwhile the next free number is used
// ("Title01_2.mp4"). `keptPath` gets the name it has now. False with a
// reason; the temporary is then left for the caller to discard.
bool KeepRipOutput(const std::string& temporaryPath, const std::string& finalPath, std::string& keptPath,
                   std::string& error);
