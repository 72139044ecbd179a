#include "tests/support/case_names.h"

#include <cctype>

namespace testsupport {

std::string CaseName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      if (gap) name += '_';
      gap = false;
      name += static_cast<char>(c);
    } else {
      gap = true;
    }
  }
  // A trailing run counts too, so "a/" and "a" stay apart.
  if (gap) name += '_';
  return name.empty() ? "Empty" : name;
}

}  // namespace testsupport
