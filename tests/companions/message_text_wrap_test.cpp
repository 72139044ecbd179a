#include "companions/message_text_wrap.h"

#include "companions/display_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

// Every character 7 px wide, counting UTF-8 sequences as one, and a byte
// that continues no sequence as one more (a text layout draws something
// for it too).
int SevenEach(std::string_view text) {
  int n = 0;
  int pending = 0;  // continuation bytes the last first byte asked for
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) == 0x80 && pending > 0) {
      --pending;
      continue;
    }
    ++n;
    pending = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  }
  return 7 * n;
}

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string kLone(1, '\x80');          // a continuation byte with no first byte
constexpr const char* kShown = "\xEF\xBF\xBD";  // U+FFFD, what a bad sequence shows as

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
  while (start <= wrapped.size()) {
    const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
    EXPECT_LE(SevenEach(std::string_view(wrapped).substr(start, end - start)), std::max(c.maxWidth, 7))
        << "line from " << start;
    start = end + 1;
  }
}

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
        WrapCase{"EachParagraphOnItsOwn", "aaaa bbbb\ncc dd ee", 35, "aaaa\nbbbb\ncc dd\nee"},
        // Bytes that are not UTF-8: each bad sequence is one character,
        // shown as U+FFFD, and every line still ends.
        WrapCase{"OnlyContinuationBytes", Repeat(kLone, 12), 35,
                 Repeat(kShown, 5) + "\n" + Repeat(kShown, 5) + "\n" + Repeat(kShown, 2)},
        WrapCase{"ContinuationBytesAfterASpaceBreak", "aaaa " + Repeat(kLone, 8), 35,
                 "aaaa\n" + Repeat(kShown, 5) + "\n" + Repeat(kShown, 3)},
        WrapCase{"ContinuationBytesAfterASeparatorBreak", "a/" + Repeat(kLone, 6) + "bbbbbb", 35,
                 "a/\n" + Repeat(kShown, 5) + "\n" + std::string(kShown) + "bbbb\nbb"},
        WrapCase{"ALineStartingWithContinuationBytes", Repeat(kLone, 3) + "abcdefg", 35,
                 Repeat(kShown, 3) + "ab\ncdefg"},
        WrapCase{"ContinuationBytesOnTheirOwnLine", "ok\n" + Repeat(kLone, 7) + "\nend", 35,
                 "ok\n" + Repeat(kShown, 5) + "\n" + Repeat(kShown, 2) + "\nend"},
        WrapCase{"CutOffAndMalformedSequences",
                 // a cut-off three-byte sequence, an overlong "/", a surrogate, a lead byte at the end
                 "\xE2\x82x\xC0\xAF\xED\xA0\x80\xC3", 35,
                 std::string(kShown) + "x" + Repeat(kShown, 3) + "\n" + Repeat(kShown, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapMessageText, AnyBytesComeBackAsValidTextWithEveryCharacter) {
  // Every byte value, some runs of continuation bytes between them, at
  // widths that break often: each call ends, and the characters that come
  // back are those of the text, bad sequences as U+FFFD.
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
    if (b % 17 == 0) bytes += Repeat(kLone, b % 5) + " /";
  }
  for (int width : {7, 20, 35, 70, 700}) {
    const std::string wrapped = WrapMessageText(bytes, width, SevenEach);
    std::string again;
    for (char c : wrapped)
      if (c != '\n') again.push_back(c);
    std::string expected;
    for (char c : ValidUtf8(bytes))
      if (c != '\n') expected.push_back(c);
    // A break at a space takes the space: compare without them.
    std::erase(again, ' ');
    std::erase(expected, ' ');
    EXPECT_EQ(again, expected) << "width " << width;
    EXPECT_EQ(ValidUtf8(wrapped), wrapped) << "width " << width;
  }
}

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
  EXPECT_GT(std::count(wrapped.begin(), wrapped.end(), '\n'), 5);
}

}  // namespace
