#pragma once

#include <string>
#include <vector>

#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"

// What the ripper's main dialog logic (rip_dialog_logic.h) asks of the
// ripper's main window. The logic draws nothing itself: the main dialog
// implements these, tests and the rip-titles driver fake them. UI thread.
// Message boxes go through the engine's PromptsPort
// (engine/convert_dialog_ports.h), as the converter's do.

// Ids of the main dialog's controls that the logic names.
namespace rip_ids {
inline constexpr int kPauseButton = 1002;
inline constexpr int kStartRipButton = 1017;
inline constexpr int kStopRipButton = 1018;
inline constexpr int kVideoHost = 1020;
inline constexpr int kPlayButton = 1026;
inline constexpr int kTitleText = 1032;      // "[Title: ..]  [Chapter: ..]"
inline constexpr int kStateText = 1040;      // "[Play]", "[Converting]", ...
inline constexpr int kRangeText = 1048;      // "[Start: .. End: ..]"
inline constexpr int kFinishedText = 1049;   // "[Finished  ..]"
inline constexpr int kPickerButton = 1187;
inline constexpr int kSaveAsText = 1190;     // "Save as: .., Subdirectory: .."
inline constexpr int kTitleList = 1212;
inline constexpr int kAudioCombo = 1213;
inline constexpr int kSubtitleCombo = 1214;
inline constexpr int kPauseRipButton = 1223;
// The rip range: start hours, minutes, seconds; end hours, minutes, seconds.
inline constexpr int kStartHoursEdit = 1100;
inline constexpr int kStartMinutesEdit = 1101;
inline constexpr int kStartSecondsEdit = 1102;
inline constexpr int kEndHoursEdit = 1106;
inline constexpr int kEndMinutesEdit = 1107;
inline constexpr int kEndSecondsEdit = 1108;
inline constexpr int kSmallPicture = 1189;    // fading picture beside the list
inline constexpr int kRangeSlider = 1215;
inline constexpr int kVideoSizeCombo = 1217;
inline constexpr int kVideoQualityCombo = 1218;
inline constexpr int kAudioQualityCombo = 1219;
inline constexpr int kAudioChannelsCombo = 1220;
inline constexpr int kRemoveTitleButton = 1221;
inline constexpr int kClearTitlesButton = 1222;
inline constexpr int kStartupPicture = 1232;  // fading picture in the big area
}  // namespace rip_ids

// One title the list shows.
struct TitleRowText {
  std::string name;       // "Title_001.mp4"
  int chapters = 0;
  int startSeconds = 0;
  int endSeconds = 0;
  std::string status;     // "-"
  bool checked = false;
};

// The title list control: one row per listed title; the status column (5)
// shows "-", "Play", "Loading...", "Complete", "Failed", "Stopped" or the
// current row's progress.
class TitleListPort {
 public:
  virtual ~TitleListPort() = default;
  virtual int RowCount() const = 0;
  virtual bool IsRowChecked(int row) const = 0;
  virtual std::string StatusText(int row) const = 0;
  virtual void SetStatusText(int row, const std::string& text) = 0;
  virtual void RemoveAllRows() = 0;
  // Appends a row; returns its index.
  virtual int AddTitleRow(const TitleRowText& row) = 0;
  // Shows the row as the selected one.
  virtual void SelectRow(int row) = 0;
  // The row's status cell as a progress display: the text and the percent.
  virtual void ShowRowProgress(int row, const std::string& text, int percent) = 0;
  // Deletes one row; the rows below it move up.
  virtual void RemoveRow(int row) = 0;
  // Columns 3 and 4 of the row: the rip range as "%02d:%02d:%02d".
  virtual void SetRangeTexts(int row, int startSeconds, int endSeconds) = 0;
  // The list's selection mark: the row the next selection moves away from.
  virtual void SetSelectionMark(int row) = 0;
};

// The rip range controls beside the title list: the range slider (1215,
// limits and selection in seconds) and the six time edits (1100-1102,
// 1106-1108). Setting them from code must not come back as a change
// notification the window hands on; the range logic guards its own writes
// all the same. Also the window's own title text.
class RipRangePort {
 public:
  virtual ~RipRangePort() = default;
  virtual void SetSliderLimits(double minimum, double maximum) = 0;
  virtual void SetSliderSelection(double left, double right) = 0;
  virtual double SliderLeft() const = 0;
  virtual double SliderRight() const = 0;
  virtual std::string EditText(int id) const = 0;
  virtual void SetEditText(int id, const std::string& text) = 0;
  virtual void SetWindowTitle(const std::string& text) = 0;
};

// An item of the DVD menu's audio or subtitle submenu.
struct StreamMenuItem {
  int id = 0;               // 0 for a separator
  std::string text;
  bool checked = false;
  bool separator = false;
};
struct StreamMenus {
  std::vector<StreamMenuItem> audio;
  std::vector<StreamMenuItem> subtitles;
};

// The main dialog's other controls.
class RipControlsPort {
 public:
  virtual ~RipControlsPort() = default;
  virtual void ShowControl(int id, bool shown) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual void SetControlText(int id, const std::string& text) = 0;
  virtual void FillCombo(int id, const std::vector<std::string>& items, int selected) = 0;
  virtual void MoveControl(int id, const win::Rect& rect) = 0;
  // The range slider (scale 1 .. length - 1, selection start .. end) and the six time edits.
  virtual void ShowRange(int lengthSeconds, int startSeconds, int endSeconds) = 0;
  virtual void ShowStartupPicture(bool shown) = 0;
  // The window the disc's video is shown in (control 1020).
  virtual win::WindowHandle VideoHostWindow() = 0;
  // The DVD popup menu at the cursor, with its stream submenus refilled.
  virtual void ShowDvdMenu(const StreamMenus& menus) = 0;
  // The format and profile picker button (1187): caption and tooltip.
  virtual void SetPickerButton(const std::string& caption, const std::string& tooltip) = 0;
  // Refill and reselect the quick option combos from the current profile.
  virtual void RefreshQuickOptionCombos() = 0;
  virtual bool IsSettingsPanelVisible() const = 0;
  // Message 3024 to the settings panel.
  virtual void SendSettingsPanel(int wParam, int lParam) = 0;
};
