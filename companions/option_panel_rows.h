#pragma once

#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device_profiles.h"

// The rows both programs' settings panels show, in insertion order: row id,
// label, information text and the option code (engine/device_profiles.h)
// whose choice list the row offers. The aspect row's text follows its value;
// four rows have a quick combo on the main window that mirrors them, the
// bit rate ones in reverse order ("Highest" first). Header only: the
// converter's CSettingDlg and the ripper's CDlgSetting read the same table.

struct OptionPanelRow {
  int rowId;
  const char* label;
  const char* info;
  int code;
  bool onlyWithValues;  // left out when its list is empty
};

// Shown only when the profile has a video codec list.
inline constexpr OptionPanelRow kOptionPanelVideoRows[] = {
    {100, "Video Codec", "Force video codec.", kOptionVideoCodec, false},
    {101, "Video Size", "Set frame size(W x H or abbreviation).", kOptionVideoSize, false},
    {102, "Frame Rate", "Set frame rate(Hz value,fraction or abbreviation)", kOptionFrameRate, false},
    {103, "Bitrate", "Set video bitrate(in kbit/s)", kOptionVideoBitRate, false},
    {105, "Max Bitrate", "Set max video bitrate tolerance(in kbit/s).", kOptionMaxRate, true},
    {106, "Buffer Size", "Set ratecontrol buffer size(in bits).", kOptionBufferSize, true},
    {107, "Level", "Please select encode level.Default value is recommended.", kOptionLevel, true},
    {104, "Aspect Ration", "strech:full filled the whole frame according to output size.", kOptionAspect, false},
};
// Always shown; channels before sample rate although their codes run the other way.
inline constexpr OptionPanelRow kOptionPanelAudioRows[] = {
    {108, "Audio Codec", "Fource audio codec.", kOptionAudioCodec, false},
    {109, "Bitrate", "Set audio bitrate(in kbit/s).", kOptionAudioBitRate, false},
    {110, "Channel", "Set number of channels.", kOptionAudioChannels, false},
    {111, "Sample", "Set audio sampling rate(in Hz).", kOptionSampleRate, false},
    {112, "Volume", "audio volume.", kOptionVolume, false},
};

inline constexpr int kOptionPanelAspectRow = 104;
// The aspect row's text once a value was chosen, by value (stretch, pad, crop).
inline constexpr const char* kOptionPanelAspectInfo[] = {
    "Strech:full filled the whole frame according to output size.",
    "Pad: full filled black color according to output size.",
    "Crop: cut off spare part according to output size.",
};

// The aspect row's text for entry `selection` of its list: the text of the
// mode the value names. The profile files list "Pad;Stretch;Crop", so the
// position alone would describe another mode than the one chosen; a value
// of another name goes by its position. nullptr when there is no text.
inline const char* OptionPanelAspectInfoFor(const std::vector<std::string>& values, int selection) {
  if (selection < 0) return nullptr;
  if (static_cast<std::size_t>(selection) < values.size()) {
    std::string_view value = values[static_cast<std::size_t>(selection)];
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
    constexpr std::string_view kNames[] = {"Stretch", "Pad", "Crop"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (value == kNames[i]) return kOptionPanelAspectInfo[i];
    }
  }
  return selection < static_cast<int>(std::size(kOptionPanelAspectInfo)) ? kOptionPanelAspectInfo[selection] : nullptr;
}

// The row of a row id, or nullptr.
constexpr const OptionPanelRow* OptionPanelRowOf(int rowId) {
  for (const OptionPanelRow& row : kOptionPanelVideoRows)
    if (row.rowId == rowId) return &row;
  for (const OptionPanelRow& row : kOptionPanelAudioRows)
    if (row.rowId == rowId) return &row;
  return nullptr;
}

// Maximum rate, buffer size and level are offered only when the profile lists them.
constexpr bool OptionPanelRowIsOptional(int code) {
  return code == kOptionMaxRate || code == kOptionBufferSize || code == kOptionLevel;
}
