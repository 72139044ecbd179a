#pragma once

#include <string>

// Parts of a path as the C run-time's path splitting gives them. Both '/'
// and '\' separate folders, and a path that starts with a letter and a colon
// has that "X:" as its drive (empty otherwise), so that paths written the
// Windows way split the same.
enum PathPart {
  kPathDrive = 0,
  kPathDirectory = 1,       // with its trailing separator
  kPathFileName = 2,        // without extension
  kPathExtension = 3,       // with its dot
  kPathDriveDirectory = 4,
  kPathFileNameExtension = 5,
};
std::string GetPathPart(int part, const std::string& path);

// Folder of the program file, ending in a separator.
std::string GetModuleFolder();

// The two output namers reserve the name they give: they create it as an
// empty file, and only where no entry of that name exists yet, so that two
// jobs (or two programs) naming into one folder at once get two names, and
// no job writes over a file it did not create. The job's writer then writes
// into that file. A name that cannot be created for another reason than
// being taken is given unreserved; writing to it fails with that reason.

// Gives path a name in its folder that no existing file has: base name +
// extension, then base name + "_1", "_2", ... The extension is a container
// name with or without its dot; "asf" files are named .wmv and "psp" ones .MP4.
void MakeUniqueOutputPath(std::string& path, const std::string& extension, const std::string& baseName);

// Device-style numbered names (M4V00001.MP4 / MAQ00001.MP4) for portable
// players, in the folder of path; counter receives the number used.
void MakePortableOutputName(std::string& path, int& counter, const std::string& extension,
                            const std::string& videoCodec);

// Ends the reservation of a name the namers gave: the file is removed when
// it is still the empty one they created (the job ended before writing
// into it); a file with content, or any other, stays. True when removed.
// Any thread.
bool ReleaseUnusedOutputName(const std::string& path);

// Dispatches every message waiting on the UI thread's queue.
void PumpMessages();
