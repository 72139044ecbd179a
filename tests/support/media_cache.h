#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Clips made by the ffmpeg tool are kept once per build tree, keyed by the
// tool's arguments and the container: a second test asking for the same
// clip gets a copy of the kept one instead of encoding it again. A copy, so
// a test may damage or overwrite its file freely.
namespace media_cache {

// Runs `make` (which writes the file it is given) unless a clip made by the
// same `recipe` is kept, then copies the kept clip to `output`. Returns
// make's exit code (0 when a kept clip served), or -1 with why set.
int MakeOrCopy(const std::vector<std::string>& recipe, const std::filesystem::path& output,
               const std::function<int(const std::filesystem::path& target, std::string& why)>& make,
               std::string& why);

}  // namespace media_cache
