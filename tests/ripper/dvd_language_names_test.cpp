/*
 * Checks that DvdLanguageName turns two-letter language codes, built with MakeDvdLanguageCode or
 * given as a raw WORD, into English names. Capital letters are folded, and withdrawn codes still
 * get names. Zero, unknown, half-empty, digit and all-ones codes give an empty string.
 */
#include "ripper/dvd_language_names.h"

#include <gtest/gtest.h>

#include "platform/dshow/base/dvd_interfaces.h"

namespace {

TEST(DvdLanguageNames, NamesTheCodesDiscsCarry) {
  struct Case {
    WORD code;
    const char* name;
  } cases[] = {
      {MakeDvdLanguageCode('e', 'n'), "English"},
      {MakeDvdLanguageCode('f', 'r'), "French"},
      {MakeDvdLanguageCode('d', 'e'), "German"},
      {MakeDvdLanguageCode('z', 'h'), "Chinese"},
      {MakeDvdLanguageCode('j', 'a'), "Japanese"},
      {MakeDvdLanguageCode('a', 'a'), "Afar"},  // first of the table
      {MakeDvdLanguageCode('z', 'u'), "Zulu"},  // last
      {MakeDvdLanguageCode('E', 'S'), "Spanish"},  // some discs write capitals
      {MakeDvdLanguageCode('i', 'w'), "Hebrew"},   // codes withdrawn since, still on discs
      {MakeDvdLanguageCode('j', 'i'), "Yiddish"},
      {MakeDvdLanguageCode('i', 'n'), "Indonesian"},
      {0x656E, "English"},  // as the disc stores it
      {0, ""},
      {MakeDvdLanguageCode('q', 'q'), ""},
      {MakeDvdLanguageCode('e', 0), ""},
      {MakeDvdLanguageCode('1', '2'), ""},
      {0xFFFF, ""},
  };
  // Each failure prints the code in hex, so the failing row can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(DvdLanguageName(c.code), c.name) << std::hex << c.code;
}

}  // namespace
