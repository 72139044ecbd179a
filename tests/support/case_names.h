#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Names for the cases of a parameterised suite, so that a failure (and the
// test list) names its case instead of the bytes of a record.
namespace testsupport {

// Letters and digits kept, every other run of characters one underscore;
// an empty text is "Empty".
std::string CaseName(std::string_view text);

// A name generator naming each case from the text one of its fields holds.
template <typename Case, typename Text>
auto NameFromField(Text Case::*field) {
  return [field](const testing::TestParamInfo<Case>& info) { return CaseName(info.param.*field); };
}

// A name generator for suites whose parameter is the text itself.
inline std::string NameFromText(const testing::TestParamInfo<const char*>& info) { return CaseName(info.param); }

}  // namespace testsupport
