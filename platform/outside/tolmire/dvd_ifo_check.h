#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What an IFO file's own bytes say of its soundness, told before libdvdread
// parses it. libdvdread trusts the sizes and table offsets it finds, and on
// a file that was cut short or has flipped bits it can free twice, read
// through a null pointer or write past what it allocated. So the head of
// the file, each table's place and size, and the program chains' inner
// offsets are checked against the file here; a file that fails is never
// handed to the library. Pure functions of the bytes: any thread.
namespace tolmire {

enum class IfoKind {
  kVideoManager,  // VIDEO_TS.IFO
  kTitleSet,      // VTS_nn_0.IFO
};

// Empty when nothing in `bytes` points outside them; otherwise what is
// wrong, in a few words ("the title table lies past the end of the file").
std::string CheckIfoBytes(const std::vector<std::uint8_t>& bytes, IfoKind kind);

// The number of title sets a video manager's bytes announce (0 when the
// bytes are too short to say).
int IfoTitleSetCount(const std::vector<std::uint8_t>& bytes);

// The title set of each title of a video manager's bytes that passed
// CheckIfoBytes, title 1 first.
std::vector<int> IfoTitleSets(const std::vector<std::uint8_t>& bytes);

// Makes the first-play program of a video manager's bytes that passed
// CheckIfoBytes jump to `title` at once: its first command becomes that
// jump. False (the bytes unchanged) when it has no command to take.
bool RedirectFirstPlay(std::vector<std::uint8_t>& bytes, int title);

}  // namespace tolmire
