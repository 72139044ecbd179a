#pragma once

#include <functional>
#include <string>
#include <string_view>

// Breaks a message's lines so that none is wider than a limit: a long path
// or sentence shows in full inside a box that fits the screen, instead of
// one line running off it. Lines already short enough stay as they are.
// A line breaks at its last space that fits (the space goes), else after
// its last folder separator that fits, else between characters (never
// inside a UTF-8 sequence); every line keeps at least one character.
//
// Any bytes are taken: a sequence that is not UTF-8 counts as one character
// and comes back as U+FFFD (see display_text.h), so the result is always
// valid UTF-8 and every line ends.

using TextWidthMeasure = std::function<int(std::string_view)>;

std::string WrapMessageText(const std::string& text, int maxWidth, const TextWidthMeasure& width);
