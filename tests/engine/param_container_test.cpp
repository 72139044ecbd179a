/*
 * Tests CParamContainer, an argument vector that starts with the program name "ffmpeg" and holds
 * at most kSlotCount entries. AddOption appends an option and its value as separate entries, skips
 * empty texts, and extends CommandText. A pair that does not fit, holds a zero byte, or is longer
 * than kMaxArgumentBytes is refused whole, and only the first refusal is kept as the error. Clear
 * returns to the one-entry state. FormatArgument formats printf-style text without cutting it, so
 * the length check is left to AddOption.
 */
#include "engine/param_container.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// argv as the consumers walk it: up to the terminating null.
Strings WalkArgv(CParamContainer& list) {
  Strings texts;
  // Reads exactly Argc entries, then checks that argv[Argc] is null, the terminator that C-style
  // consumers stop at.
  char** argv = list.Argv();
  for (int i = 0; i < list.Argc(); ++i) {
    EXPECT_NE(argv[i], nullptr) << i;
    if (argv[i]) texts.emplace_back(argv[i]);
  }
  EXPECT_EQ(argv[list.Argc()], nullptr);
  return texts;
}

TEST(CParamContainer, StartsAsAnEmptyProgramVector) {
  CParamContainer list;
  // Argc counts the program name, so an empty list has 1.
  EXPECT_EQ(list.Argc(), 1);
  EXPECT_EQ(WalkArgv(list), Strings{"ffmpeg"});
  EXPECT_EQ(list.CommandText(), "ffmpeg ");
  EXPECT_FALSE(list.HasError());
}

TEST(CParamContainer, EveryPairAddsSpaceOptionSpaceValue) {
  CParamContainer list;
  // An empty value adds no argv entry, but it still adds its spaces to the command text.
  EXPECT_TRUE(list.AddOption("-y", ""));
  EXPECT_TRUE(list.AddOption("-i", "sarvex"));
  // Each pair appends a space, the option, a space and the value. So "ffmpeg " plus " -y " plus ""
  // gives "ffmpeg  -y ", and the next pair adds its own leading space, which is why the spaces
  // come out doubled.
  EXPECT_EQ(list.CommandText(), "ffmpeg  -y  -i sarvex");
  EXPECT_EQ(list.Arguments(), (Strings{"-y", "-i", "sarvex"}));

  // An empty option with a value adds one argv entry. An empty pair still returns true but adds
  // only two spaces to the text.
  EXPECT_TRUE(list.AddOption("", "/out/clip.mp4"));
  EXPECT_TRUE(list.AddOption("", ""));
  EXPECT_EQ(list.CommandText(), "ffmpeg  -y  -i sarvex  /out/clip.mp4  ");
  EXPECT_EQ(WalkArgv(list), (Strings{"ffmpeg", "-y", "-i", "sarvex", "/out/clip.mp4"}));
}

TEST(CParamContainer, ClearStartsOverButKeepsHeldTextsReadable) {
  CParamContainer list;
  list.AddOption("-i", "in.avi");
  list.AddOption("-vcodec", std::string(300, 'x'));  // refused, recorded
  // Slot 2 holds "in.avi". The raw pointer is kept across Clear to check that the slot text is
  // emptied rather than released.
  const char* held = list.Argv()[2];

  list.Clear();
  EXPECT_EQ(list.Argc(), 1);
  EXPECT_EQ(WalkArgv(list), Strings{"ffmpeg"});
  EXPECT_EQ(list.CommandText(), "ffmpeg ");
  // Clear also drops the recorded refusal.
  EXPECT_FALSE(list.HasError());
  // A front end still holding the old vector reads an empty text, not freed memory.
  EXPECT_STREQ(held, "");

  list.AddOption("-f", "mp4");
  EXPECT_EQ(list.Arguments(), (Strings{"-f", "mp4"}));
}

struct RefusalCase {
  const char* name;
  std::string option;
  std::string value;
  std::string named;  // what the error text must name
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Every case first adds "-y", so the refusal is checked against a non-empty list: the count, the
// arguments and the text must all stay as they were.
TEST_P(RefusalTest, RefusesWholeAndSaysWhat) {
  const RefusalCase& c = GetParam();
  CParamContainer list;
  list.AddOption("-y", "");
  const std::string textBefore = list.CommandText();

  EXPECT_FALSE(list.AddOption(c.option, c.value));
  EXPECT_EQ(list.Argc(), 2);
  EXPECT_EQ(list.Arguments(), Strings{"-y"});
  EXPECT_EQ(list.CommandText(), textBefore);
  ASSERT_TRUE(list.HasError());
  EXPECT_NE(list.Error().find(c.named), std::string::npos) << list.Error();
}

INSTANTIATE_TEST_SUITE_P(
    BadTexts, RefusalTest,
    ::testing::Values(RefusalCase{"LongValue", "-vcodec", std::string(256, 'c'), "-vcodec"},
                      RefusalCase{"LongOption", "-" + std::string(255, 'o'), "1", "-ooo"},
                      RefusalCase{"LongPathWithoutOption", "", "/out/" + std::string(300, 'p'), "/out/ppp"},
                      RefusalCase{"ZeroByteInValue", "-title", std::string("a\0b", 3), "-title"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CParamContainer, LongestTextThatFitsIsKeptWhole) {
  CParamContainer list;
  // A text of exactly kMaxArgumentBytes bytes is accepted and stored uncut.
  std::string value(CParamContainer::kMaxArgumentBytes, 'v');
  EXPECT_TRUE(list.AddOption("-title", value));
  EXPECT_EQ(std::strlen(list.Argv()[2]), value.size());
  EXPECT_EQ(list.Arguments()[1], value);
}

TEST(CParamContainer, HoldsNinetyNineArgumentsAndRefusesMore) {
  CParamContainer list;
  // 49 pairs plus the program name fill 99 slots.
  for (int i = 0; i < 49; ++i) ASSERT_TRUE(list.AddOption("-o" + std::to_string(i), "v"));
  ASSERT_EQ(list.Argc(), 99);

  // One slot left: a pair does not fit and is refused whole.
  EXPECT_FALSE(list.AddOption("-last", "value"));
  EXPECT_EQ(list.Argc(), 99);
  EXPECT_NE(list.Error().find("-last"), std::string::npos);

  // A lone value needs one slot, so it fills the last one and reaches kSlotCount, which is 100.
  EXPECT_TRUE(list.AddOption("", "/out/clip.mp4"));
  EXPECT_EQ(list.Argc(), CParamContainer::kSlotCount);
  EXPECT_FALSE(list.AddOption("-y", ""));
  Strings walked = WalkArgv(list);
  EXPECT_EQ(walked.size(), 100u);
  EXPECT_EQ(walked.back(), "/out/clip.mp4");
}

TEST(CParamContainer, KeepsTheFirstRefusal) {
  CParamContainer list;
  // Both values are too long. The second refusal must not overwrite the first.
  list.AddOption("-vcodec", std::string(400, 'a'));
  list.AddOption("-acodec", std::string(400, 'b'));
  EXPECT_NE(list.Error().find("-vcodec"), std::string::npos);
  EXPECT_EQ(list.Error().find("-acodec"), std::string::npos);
}

TEST(FormatArgument, NeverCutsSoTheListCanRefuse) {
  // "%f" of 1e300 prints every integer digit plus six decimals, far beyond the limit. The full
  // text reaches AddOption, which refuses it.
  std::string huge = FormatArgument("%f", 1e300);
  EXPECT_GT(huge.size(), CParamContainer::kMaxArgumentBytes);
  EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
  CParamContainer list;
  EXPECT_FALSE(list.AddOption("-r", huge));

  EXPECT_EQ(FormatArgument("%dx%d", 320, 180), "320x180");
  EXPECT_EQ(FormatArgument("%fk", 128.0), "128.000000k");
}

}  // namespace
