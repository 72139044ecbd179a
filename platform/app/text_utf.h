#pragma once

#include <string>
#include <string_view>

// UTF-8 to code points and back, for controls that place a caret between
// characters. Malformed bytes become U+FFFD.

namespace app {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace app
