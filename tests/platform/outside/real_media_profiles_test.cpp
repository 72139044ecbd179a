/*
 * Checks the RealMedia profile table against the profiles the converter offers in format.xml. The
 * names in the file's `<real>` section are paired by position with RealMediaProfileCodes. Each
 * paired code must be found by FindRealMediaProfile, and its video plus audio kbit/s must equal
 * the line speed written in the name. The tests also check that each profile's audio settings fit
 * its encoder and that numbers outside the table find nothing.
 */
#include "platform/outside/real_media_profiles.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_profiles.h"

namespace {

using outside::FindRealMediaProfile;
using outside::RealMediaProfile;

// The RealMedia profiles the converter offers, in file order: each name
// carries the profile's line speed in kbit/s.
std::vector<std::string> OfferedProfileNames() {
  // Reads the whole file into one string. A missing file gives an empty string, so both finds
  // return npos, the list comes back empty, and the size assertion in the test fails.
  std::ifstream in(std::string(VELK_RESOURCES_DIR) + "/format.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  const size_t begin = xml.find("<real>");
  // The search starts at begin. When begin is already npos, this find also returns npos, so the
  // single check below covers both the missing-open-tag and missing-close-tag cases.
  const size_t end = xml.find("</real>", begin);
  std::vector<std::string> names;
  if (begin == std::string::npos || end == std::string::npos) return names;
  const std::string section = xml.substr(begin, end - begin);
  // Captures the value of each name attribute in the section. Matches come out in file order,
  // which is the order the test pairs with the code table.
  const std::regex name(R"(name="([^"]*)\")");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

int LineSpeedKbps(const std::string& name) {
  std::smatch match;
  // Takes the first "<digits> kbps" in the name, so "... 225 kbps ..." gives 225. A name without
  // one gives -1, which no positive kbit/s sum can equal, so the check below fails for that name.
  if (!std::regex_search(name, match, std::regex(R"((\d+) kbps)"))) return -1;
  return std::stoi(match[1]);
}

TEST(RealMediaProfilesTest, EveryOfferedProfileHasItsLineSpeed) {
  const std::vector<std::string> names = OfferedProfileNames();
  ASSERT_EQ(names.size(), size_t(kRealMediaProfileCount));
  std::set<int> numbers;
  for (size_t index = 0; index < names.size(); ++index) {
    // The i-th offered name belongs to the i-th code, so reordering either format.xml or
    // RealMediaProfileCodes breaks the pairing.
    const int number = RealMediaProfileCodes[index];
    numbers.insert(number);
    const RealMediaProfile* profile = FindRealMediaProfile(number);
    ASSERT_NE(profile, nullptr) << "profile number " << number;
    EXPECT_EQ(profile->code, number);
    EXPECT_GT(profile->videoKbps, 0) << names[index];
    // The line speed is split between the streams: for a name reading 225 kbps, videoKbps plus
    // audioKbps must come to exactly 225.
    EXPECT_EQ(profile->videoKbps + profile->audioKbps, LineSpeedKbps(names[index])) << names[index];
  }
  // The offered profiles use every number of the table.
  EXPECT_EQ(numbers.size(), size_t(outside::kRealMediaProfileCodeCount));
  // The table itself must hold exactly kRealMediaProfileCodeCount entries, as many as the distinct
  // codes the offered profiles reach.
  EXPECT_EQ(outside::RealMediaProfiles().size(), size_t(outside::kRealMediaProfileCodeCount));
}

TEST(RealMediaProfilesTest, AudioFitsItsEncoder) {
  // The bit rates an AC-3 stream can carry; any other audioKbps for an ac3 profile fails.
  const std::set<int> ac3Kbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
  for (const RealMediaProfile& profile : outside::RealMediaProfiles()) {
    SCOPED_TRACE("profile number " + std::to_string(profile.code));
    const std::string codec = profile.audioCodec;
    // real_144 profiles are pinned to 8 kbit/s, 8000 Hz mono; every other profile must use ac3.
    if (codec == "real_144") {
      EXPECT_EQ(profile.audioKbps, 8);
      EXPECT_EQ(profile.audioSampleRate, 8000);
      EXPECT_EQ(profile.audioChannels, 1);
    } else {
      EXPECT_EQ(codec, "ac3");
      EXPECT_TRUE(ac3Kbps.count(profile.audioKbps));
    }
  }
}

TEST(RealMediaProfilesTest, NumbersOutsideTheTableFindNothing) {
  // Covers values below zero, the count itself and both int extremes, so the lookup must reject
  // each end of the range without indexing past the table.
  for (int number : {-1, outside::kRealMediaProfileCodeCount, INT_MIN, INT_MAX})
    EXPECT_EQ(FindRealMediaProfile(number), nullptr) << number;
}

}  // namespace
