/*
 * Tests the UTF-8 text helpers: ValidUtf8 turns each bad sequence into U+FFFD,
 * WithoutControlCharacters drops C0, C1 and delete characters, and CutAtCharacter and
 * FirstCharacters shorten text by bytes or by characters without splitting one. Each test runs
 * literal cases through one function and compares byte strings.
 */
#include "companions/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The replacement the helpers insert for each bad sequence.
constexpr const char* kShown = "\xEF\xBF\xBD";  // U+FFFD

// Builds the expected output for a given number of replacements in a row.
std::string Shown(int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += kShown;
  return text;
}

TEST(ValidUtf8, KeepsGoodTextAndShowsEachBadSequenceOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  // A lone continuation byte gives one replacement per byte, while a sequence cut short gives one
  // replacement for the whole fragment, as the cases show.
  const Case cases[] = {
      {"plain", "Velk 5.4.2", "Velk 5.4.2"},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC"},
      {"lone continuation bytes", "a\x80\x80\x80z", "a" + Shown(3) + "z"},
      {"a sequence cut off by a letter", "\xE2\x82x", Shown(1) + "x"},
      {"a sequence cut off by the end", "ok\xF0\x9F\x8E", "ok" + Shown(1)},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", Shown(5)},
      {"a surrogate", "\xED\xA0\x80", Shown(3)},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", Shown(5)},
      {"a first byte before another", "\xC3\xC3\xA9", Shown(1) + "\xC3\xA9"},
      {"every byte above 0xF4", "\xF8\xFF", Shown(2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidUtf8(c.bytes), c.shown) << c.name;
    // Feeding the expected output back in must leave it unchanged, so valid text, replacements
    // included, passes through untouched.
    EXPECT_EQ(ValidUtf8(c.shown), c.shown) << c.name << ": valid text is kept";
  }
}

TEST(WithoutControlCharacters, DropsC0C1AndDeleteKeepsTheRest) {
  EXPECT_EQ(WithoutControlCharacters("6.0\r\n"), "6.0");
  EXPECT_EQ(WithoutControlCharacters("\n\t6.\x7F" "1\x1B[31m"), "6.1[31m");
  // The two-byte C1 controls are dropped, while the no-break space just above them stays.
  EXPECT_EQ(WithoutControlCharacters("a\xC2\x85" "b\xC2\x9F" "c\xC2\xA0" "d"), "abc\xC2\xA0" "d");
  // An embedded NUL counts as a control character, hence the explicit length of 3.
  EXPECT_EQ(WithoutControlCharacters(std::string("x\0y", 3)), "xy");
  // Bad bytes become replacements rather than being dropped, so this helper validates as well.
  EXPECT_EQ(WithoutControlCharacters("\n\x80\x80"), Shown(2));
  EXPECT_EQ(WithoutControlCharacters("\r\n"), "");
}

TEST(CutAtCharacter, NeverSplitsACharacter) {
  const std::string text = "ab\xE2\x82\xAC" "c";  // a, b, euro sign, c: 6 bytes
  EXPECT_EQ(CutAtCharacter(text, 10), text);
  EXPECT_EQ(CutAtCharacter(text, 6), text);
  // A limit of 5 bytes ends just after the euro sign; 4 or 3 would land inside it, so the cut
  // falls back to after b.
  EXPECT_EQ(CutAtCharacter(text, 5), "ab\xE2\x82\xAC");
  EXPECT_EQ(CutAtCharacter(text, 4), "ab");
  EXPECT_EQ(CutAtCharacter(text, 3), "ab");
  EXPECT_EQ(CutAtCharacter(text, 2), "ab");
  EXPECT_EQ(CutAtCharacter(text, 0), "");
}

// With 3 characters the result is 5 bytes long, since the euro sign counts as one character.
TEST(FirstCharacters, CountsCharactersNotBytes) {
  const std::string text = "ab\xE2\x82\xAC" "c";  // a, b, euro sign, c: 4 characters
  EXPECT_EQ(FirstCharacters(text, 5), text);
  EXPECT_EQ(FirstCharacters(text, 4), text);
  EXPECT_EQ(FirstCharacters(text, 3), "ab\xE2\x82\xAC");
  EXPECT_EQ(FirstCharacters(text, 2), "ab");
  EXPECT_EQ(FirstCharacters(text, 0), "");
  EXPECT_EQ(FirstCharacters("", 3), "");
}

}  // namespace
