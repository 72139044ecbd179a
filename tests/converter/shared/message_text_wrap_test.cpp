/*
 * Tests WrapMessageText, which takes a text, a width limit and a measuring function, using a
 * measure that makes every UTF-8 character 7 px wide. Each table case compares the exact wrapped
 * text, then walks the result line by line and requires every line to fit the limit, or one
 * character's width when the limit is smaller than that. A separate test wraps a long path and
 * checks that wrapping only inserts newlines or turns spaces into them, never dropping a
 * character.
 */
#include "converter/shared/message_text_wrap.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

// Every character 7 px wide, counting UTF-8 sequences as one.
int SevenEach(std::string_view text) {
  int n = 0;
  // A byte counts only when its top two bits are not 10, so UTF-8 continuation bytes add nothing:
  // the four two-byte characters of NeverInsideAUtf8Character measure 28 px, not 56.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return 7 * n;
}

struct WrapCase {
  const char* name;
  std::string text;
  int maxWidth;
  std::string wrapped;
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
};

class WrapMessageTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapMessageTextTest, BreaksOnlyWhatIsTooWide) {
  const WrapCase& c = GetParam();
  const std::string wrapped = WrapMessageText(c.text, c.maxWidth, SevenEach);
  EXPECT_EQ(wrapped, c.wrapped);
  std::size_t start = 0;
  // Uses <= so the text after the last newline, or an empty result, is still measured; start = end
  // + 1 then passes size() and ends the loop.
  while (start <= wrapped.size()) {
    const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
    // A limit narrower than one character (3 in AtLeastOneCharacterPerLine) still allows one 7 px
    // character on each line.
    EXPECT_LE(SevenEach(std::string_view(wrapped).substr(start, end - start)), std::max(c.maxWidth, 7))
        << "line from " << start;
    start = end + 1;
  }
}

// At 70 px ten characters fit, so in "aaaa bbbb cccc" (14 characters) the break falls at the last
// space that fits, and that space becomes the newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapMessageTextTest,
    ::testing::Values(
        WrapCase{"ShortTextStays", "Please add files first.", 700, "Please add files first."},
        WrapCase{"NewlinesStay", "one\ntwo\n\nthree", 70, "one\ntwo\n\nthree"},
        WrapCase{"AtTheLastSpaceThatFits", "aaaa bbbb cccc", 70, "aaaa bbbb\ncccc"},
        WrapCase{"PathAfterItsLastSeparator", "/home/user/Videos/clip.avi", 84, "/home/user/\nVideos/\nclip.avi"},
        WrapCase{"BackslashPaths", "D:\\Velk Video Converter\\a.avi", 140, "D:\\Velk Video\nConverter\\a.avi"},
        WrapCase{"NoBreakAnywhere", "abcdefghijkl", 35, "abcde\nfghij\nkl"},
        WrapCase{"NeverInsideAUtf8Character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 14,
                 "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
        WrapCase{"AtLeastOneCharacterPerLine", "abc", 3, "a\nb\nc"},
        WrapCase{"EachParagraphOnItsOwn", "aaaa bbbb\ncc dd ee", 35, "aaaa\nbbbb\ncc dd\nee"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapMessageText, KeepsEveryCharacterOfALongPath) {
  std::string path = "Cannot create the output folder ";
  for (int i = 0; i < 30; ++i) path += "/folder" + std::to_string(i);
  const std::string wrapped = WrapMessageText(path, 200, SevenEach);
  // A break at a space takes the space's place; a break after a separator
  // adds only itself.
  auto without = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
  };
  EXPECT_EQ(without(wrapped), without(path));
  // Each "/folderN" segment is 8 or 9 characters, while 200 px holds 28, so the 30 segments need
  // many more than five breaks.
  EXPECT_GT(std::count(wrapped.begin(), wrapped.end(), '\n'), 5);
}

}  // namespace
