#pragma once

#include <stdexcept>

namespace win {

// The framework's invalid-argument error: raised by bounds-checked list access
// and by the profile code, caught by the message dispatcher and reported to
// the user with kInvalidArgumentText.
inline constexpr const char* kInvalidArgumentText = "An invalid argument was encountered.";

class InvalidArgumentError : public std::invalid_argument {
 public:
  InvalidArgumentError() : std::invalid_argument(kInvalidArgumentText) {}
};

}  // namespace win
