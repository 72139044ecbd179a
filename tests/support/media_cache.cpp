#include "tests/support/media_cache.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "tests/support/file_lock.h"

namespace media_cache {
namespace {

namespace fs = std::filesystem;

// Bump when the way clips are made changes what the same arguments give.
constexpr const char* kRecipeVersion = "media-v1";

fs::path CacheFolder() {
#ifdef VELK_FIXTURE_CACHE_DIR
  return fs::path(VELK_FIXTURE_CACHE_DIR) / "media";
#else
  return fs::temp_directory_path() / "velk-fixtures" / "media";
#endif
}

std::string KeyOf(const std::vector<std::string>& recipe, const std::string& extension) {
  // FNV-1a over the arguments, each ended by a zero byte so that
  // {"ab","c"} and {"a","bc"} differ.
  std::uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0u) * 1099511628211ull;
  };
  add(kRecipeVersion);
  for (const std::string& argument : recipe) add(argument);
  add(extension);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

int MakeOrCopy(const std::vector<std::string>& recipe, const fs::path& output,
               const std::function<int(const fs::path& target, std::string& why)>& make, std::string& why) {
  std::error_code error;
  const fs::path folder = CacheFolder();
  fs::create_directories(folder, error);
  const std::string extension = output.extension().string();
  const std::string key = KeyOf(recipe, extension);
  const FileLock lock(folder / (key + ".lock"));
  const fs::path kept = folder / (key + extension);
  if (!lock.Held() || error) return make(output, why);  // no cache here: make it in place

  if (!fs::is_regular_file(kept, error) || fs::file_size(kept, error) == 0) {
    // Made under a working name with the same extension (the tool picks
    // the container by it), then renamed: a killed run leaves no half clip
    // under the kept name.
    const fs::path working = folder / (key + ".making" + extension);
    const int exitCode = make(working, why);
    if (exitCode != 0) {
      fs::remove(working, error);
      return exitCode;
    }
    fs::rename(working, kept, error);
    if (error) {
      why = "cannot keep the clip: " + error.message();
      return -1;
    }
  }
  fs::copy_file(kept, output, fs::copy_options::overwrite_existing, error);
  if (error) {
    why = "cannot copy the kept clip to " + output.string() + ": " + error.message();
    return -1;
  }
  return 0;
}

}  // namespace media_cache
