#include "platform/outside/outside_libraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(OutsideLibrariesTest, KeepsTheMessageOfTheLastFailedCall) {
  outside::OutsideLibraries libraries;
  EXPECT_EQ(libraries.LastError(), "");

  // The general encoder, started on a folder that does not exist.
  TempFolder folder;
  std::string output = folder.File("missing/clip.avi");
  std::string program = "ffmpeg", input = "-i", name = "sarvex";
  char* argv[] = {program.data(), input.data(), name.data(), output.data(), nullptr};
  EXPECT_EQ(libraries.fnStartSarvex(4, argv, 4, 3, 0), -1);
  EXPECT_NE(libraries.LastError().find(output), std::string::npos) << libraries.LastError();
  EXPECT_EQ(libraries.fnStopSarvex(), 0);

  // The ASF writer, asked to open a record without a path.
  QUENDLE_CmdPara_t record;
  std::memset(&record, 0, sizeof(record));
  EXPECT_EQ(libraries.QUENDLECMD(outside::kWriterOpen, &record), -1);
  EXPECT_NE(libraries.LastError(), "");
  EXPECT_EQ(libraries.LastError().find(output), std::string::npos) << "still the general encoder's message";

  // A successful call leaves the last failure in place.
  EXPECT_EQ(libraries.QUENDLECMD(outside::kWriterClose, &record), 0);
  EXPECT_NE(libraries.LastError(), "");
}

TEST(OutsideLibrariesTest, ClosingWritersThatWereNeverOpenedSucceeds) {
  outside::OutsideLibraries libraries;
  QUENDLE_CmdPara_t quendle;
  MORVANE_Cmd_t morvane;
  std::memset(&quendle, 0, sizeof(quendle));
  std::memset(&morvane, 0, sizeof(morvane));
  EXPECT_EQ(libraries.QUENDLECMD(outside::kWriterClose, &quendle), 0);
  EXPECT_EQ(libraries.morvane_cmd(outside::kWriterClose, &morvane), 0);
  EXPECT_EQ(libraries.fnStopSarvex(), 0);
  EXPECT_EQ(libraries.LastError(), "");
}

}  // namespace
