#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text made fit to show in a window, whatever bytes it came with. The
// message boxes draw UTF-8; text from outside the program (a page fetched
// from the network, a file name) may hold anything.
//
// - ValidUtf8: every byte sequence that is not well-formed UTF-8 becomes
//   U+FFFD, one for each maximal ill-formed part (a lone continuation byte,
//   a cut-off sequence, an overlong form, a surrogate, a value past
//   U+10FFFF); everything else is kept as it is. So each bad sequence shows
//   as one replacement character and nothing after it is lost.
// - WithoutControlCharacters: ValidUtf8, then the C0 and C1 control
//   characters and DEL removed (line breaks and tabs too): a value from
//   outside stays on the line it is shown on.
// - CutAtCharacter: at most `maxBytes` bytes of valid UTF-8, cut before the
//   first character that does not fit whole.
// - FirstCharacters: the first `count` characters (code points) of valid UTF-8.

std::string ValidUtf8(std::string_view text);
std::string WithoutControlCharacters(std::string_view text);
std::string CutAtCharacter(std::string_view validText, std::size_t maxBytes);
std::string FirstCharacters(std::string_view validText, std::size_t count);
