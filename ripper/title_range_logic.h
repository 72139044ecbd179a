#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/convert_dialog_ports.h"
#include "platform/app/control_messages.h"
#include "ripper/output_profile.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_dialog_ports.h"

// The handlers of the title list's neighbours, without the window: the
// list's clicks, the audio and subtitle combos (1213, 1214), the rip range
// (slider 1215 and the six time edits), the quick option combos
// (1217-1220), Remove (1221) and Clear (1222). The rows' records and the
// navigation core are RipDialogLogic's; the controls are reached through
// the ports. The window hands each notification to the handler named after
// it and must hand its own writes nothing back: both guards below exist so
// that a control which does report a program's write is ignored.
//
// UI thread only. While a title is ripped or the queue runs, the rows and
// the core stay as they are: Remove and Clear are refused with a message,
// the clicks and stream choices do nothing. A range typed meanwhile goes
// into the row's record only: the running rip took its range when it
// started. A quick option reaches the profile at once and so the next
// title started; the running title's writer keeps what it started with.

// What the quick option combos show for a profile.
struct QuickOptionCombos {
  std::vector<std::string> videoSizes;  // combo 1217's items
  int videoSize = -1;                   // 1217
  int videoQuality = -1;                // 1218: 4 - the video bit-rate choice
  int audioQuality = -1;                // 1219: 4 - the audio bit-rate choice
  int audioChannels = -1;               // 1220
};

class TitleRangeLogic {
 public:
  // Items of combos 1218 and 1219, and of 1220.
  static const std::array<const char*, 5> kQualityItems;
  static const std::array<const char*, 2> kChannelItems;

  // All must outlive this object.
  TitleRangeLogic(RipDialogLogic& logic, TitleListPort& titles, RipControlsPort& controls, RipRangePort& range,
                  PromptsPort& prompts);

  // Makes the row current: selected in the list, its streams in the combos.
  // Nothing while ripping.
  void SelectTitleRow(int row);

  // CBN_SELCHANGE of 1213 and 1214 with the new selection.
  void OnAudioChoice(int selection);
  void OnSubtitleChoice(int selection);

  // WM_NOTIFY of the list (NM_DBLCLK, NM_CLICK, LVN_ITEMCHANGED,
  // LVN_COLUMNCLICK; the rest are not ours), or one of them by itself.
  void OnListNotify(int code, const app::ListViewNotify& notify);
  void OnListDoubleClick(int item, int subItem);
  void OnListClick(int item, int subItem);
  void OnListItemChanged(int item, unsigned newState);
  void OnListColumnClick();

  // The row's own range (limits 1 to the title's length).
  void ShowTitleRange(int row);
  // The given range in the slider, the edits and the row's columns 3 and 4.
  void ShowTitleRange(int row, int minimum, int maximum, int start, int end);
  // RipControlsPort::ShowRange as the window implements it: the current
  // row's range from the given values, limits 1 to the length.
  void ShowCurrentRowRange(int lengthSeconds, int startSeconds, int endSeconds);

  // The slider's "RANGE_CHANGED{...}" message; returns 0.
  win::LResult OnRangeChanged();
  // EN_CHANGE of any of the six time edits.
  void OnTimeEditChange();

  // CBN_SELCHANGE of 1217-1220 with the new selection.
  void OnQuickCombo(int id, int selection);
  static QuickOptionCombos QuickCombosFor(const COutputProfile& profile);

  void OnRemove();
  void OnClear();

  bool EditWriting() const { return editWriting_; }
  bool RangeSetting() const { return rangeSetting_ != 0; }

  static constexpr const char* kStartPastLengthText =
      "Tip: the start time is greater than total title time,\n need to modify it.";
  static constexpr const char* kEndPastLengthText =
      "Tip: the end time is greater than total title time,\n need to modify it.";
  static constexpr const char* kStartAfterEndText =
      "Tip: the start time is greater than the end time,\n need to modify it.";

 private:
  bool ListAcceptsClicks() const;
  // True (after saying why) when the rows or the core must not change now.
  bool RefusedNow(const char* what);
  void WriteEdits(int start, int end);
  // The current row's record and list cells take the range.
  void StoreCurrentRange(int start, int end);
  int CurrentRowLength() const;

  RipDialogLogic& logic_;
  TitleListPort& titles_;
  RipControlsPort& controls_;
  RipRangePort& range_;
  PromptsPort& prompts_;
  bool editWriting_ = false;  // while the program writes the six edits
  int rangeSetting_ = 0;      // while the program sets the slider
};
