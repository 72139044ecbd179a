#include "ripper/rip_output_files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/ascii_text.h"
#include "engine/device_profiles.h"
#include "ripper/rip_encoder_args.h"
#include "ripper/rip_formats.h"

namespace {

// More numbered names than any folder of rips holds; past it something is
// wrong with the folder, and the title fails rather than looping on.
constexpr int kMaxNameNumber = 99999;

bool IsForbidden(unsigned char c) {
  switch (c) {
    case '?': case '"': case '\\': case '/': case '*': case ':': case '<': case '>': case '|':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Entries of any kind count as taken, a dangling link included; one that
// cannot be looked at counts as taken too, so nothing is ever written over.
bool NameIsTaken(const std::string& path) {
  std::error_code error;
  const auto type = std::filesystem::symlink_status(path, error).type();
  if (error && error != std::errc::no_such_file_or_directory) return true;
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

bool UsableExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 16) return false;
  for (unsigned char c : ext)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace

std::string MakeSubdirectoryName(const std::string& label) {
  std::string name = Trim(label);
  if (name.empty()) return kUnknownSubdirectory;
  bool onlyDots = true;
  for (char& c : name) {
    if (IsForbidden(static_cast<unsigned char>(c))) c = '_';
    onlyDots = onlyDots && c == '.';
  }
  if (onlyDots) name.assign(name.size(), '_');
  return name;
}

std::string RipSubdirectory(const std::string& subdirectory, const std::string& dvdPath) {
  if (!EqualsIgnoringCase(subdirectory, kUnknownSubdirectory)) return subdirectory;
  std::string path = dvdPath;
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const std::size_t slash = path.find_last_of("/\\");
  return MakeSubdirectoryName(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string RipOutputFolder(const RipOutputPlace& place) {
  std::string folder = place.outPath;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += place.subdirectory;
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool MakeRipOutputFolder(const RipOutputPlace& place, std::string& error) {
  const std::string folder = RipOutputFolder(place);
  // The reason is the one making the folder gave: asking afterwards whether
  // it is there would only say "No such file or directory".
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  std::error_code looked;
  if (std::filesystem::is_directory(folder, looked)) return true;
  const std::error_code& cause = made ? made : looked;
  std::string why = cause ? cause.message() : std::string("something else of that name is in the way");
  error = "The output folder \"" + folder + "\" cannot be made: " + why + ".";
  return false;
}

bool MakeOutputFileName(const RipOutputPlace& place, const std::string& ext, std::string& path, std::string& error) {
  const std::string base = RipOutputFolder(place) + place.titleName;
  std::string candidate = base + "." + ext;
  for (int n = 2; NameIsTaken(candidate); ++n) {
    if (n > kMaxNameNumber) {
      error = "No free name is left for \"" + base + "." + ext + "\".";
      return false;
    }
    candidate = base + "_" + std::to_string(n) + "." + ext;
  }
  if (candidate.size() > kMaxRipOutputPathBytes) {
    error = "The output path \"" + candidate + "\" is " + std::to_string(candidate.size()) + " bytes long; at most " +
            std::to_string(kMaxRipOutputPathBytes) + " fit. Choose a shorter output folder.";
    return false;
  }
  path = candidate;
  return true;
}

bool ChooseRipExtension(COutputProfile& profile, std::string& ext, std::string& error) {
  OUTPUT_SETTINGS& s = profile.Settings();
  const int format = profile.FormatIndex();
  const std::string& c = s.container;
  ext = c;  // any container the tables below do not name gives its own name
  if (format >= 0 && format <= 4) {
    if (c == "psp") ext = "MP4";
  } else if (format >= 5 && format <= 8) {
    if (c == "asf") ext = "wmv";
    if (format == 6 && c == "audio") ext = "wma";
  } else if (format == 9) {
    s.container = "flv";
    ext = "flv";
  } else if (format == 10) {
    if (c == "asf") ext = "wmv";
  } else if (format == 11) {
    ext = "avi";
  } else if (format == 12) {
    ext = "mpg";
  } else if (format == kRipFormatAudioOnly) {
    if (c == "asf") ext = "wmv";
    if (c == "mp3") s.audioCodec = "libmp3lame";
    if (c == "aac" || c == "m4a") s.audioCodec = "libfaac";
    if (c == "ogg" || c == "wav" || c == "ac3") s.audioCodec.clear();
  } else if (format == kRipFormatRealMedia) {
    const int index = profile.ProfileIndex();
    if (index < 0 || index >= kRealMediaProfileCount) {
      error = "The RealMedia profile " + std::to_string(index) + " has no writer preset.";
      return false;
    }
    s.realMediaPresetCode = RealMediaProfileCodes[static_cast<std::size_t>(index)];
    ext = "rm";
  } else {
    error = "The output format " + std::to_string(format) + " writes no file.";
    return false;
  }
  if (!UsableExtension(ext)) {
    error = "The profile \"" + profile.ProfileName() + "\" names the container \"" + c +
            "\", which gives no file extension.";
    return false;
  }
  return true;
}

bool PrepareOutput(COutputProfile& profile, const RipOutputPlace& place, int aspectX, int aspectY,
                   CParamContainer& args, std::string& error) {
  OUTPUT_SETTINGS& s = profile.Settings();
  // A title that gets no name of its own must not reach the last one's file.
  s.outputPath.clear();
  args.Clear();
  std::string ext;
  if (!ChooseRipExtension(profile, ext, error)) return false;
  if (!MakeOutputFileName(place, ext, s.outputPath, error)) return false;
  if (profile.FormatIndex() == kRipFormatRealMedia) return true;
  return BuildEncoderArgs(args, {s, profile.FormatIndex(), profile.AspectMode(), aspectX, aspectY}, error);
}
