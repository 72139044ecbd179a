/*
 * Carries the behaviour behind the controls around the title list. List clicks pick the current
 * row, whose range is pushed to the slider, the six time edits and the row's columns. Slider and
 * edit changes flow back into the row's record through StoreCurrentRange. Two guards stop the
 * round trip: rangeSetting_ is raised around each slider write and editWriting_ around each edit
 * write, so the handlers ignore the notifications those writes cause. Remove and Clear pass
 * through RefusedNow first, and the quick combos turn a combo selection into a profile choice
 * index.
 */
#include "ripper/title_range_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/device_profiles.h"
#include "platform/app/message_box.h"
#include "ripper/rip_time.h"

namespace {

// OnListItemChanged acts only when newState holds exactly these bits outside the check-box bits.
constexpr unsigned kSelectedFocused = app::LVIS_SELECTED | app::LVIS_FOCUSED;
// The video area's place before a disc is listed.
constexpr win::Rect kBigVideoArea{14, 78, 14 + 550, 78 + 322};
// The largest time the three bytes of a time code hold.
constexpr int kLongestSeconds = 255 * 3600 + 59 * 60 + 59;

// The order matters: start hours, minutes and seconds, then the same for end. WriteEdits writes in
// this order and OnTimeEditChange reads in it.
constexpr int kEditIds[6] = {rip_ids::kStartHoursEdit, rip_ids::kStartMinutesEdit, rip_ids::kStartSecondsEdit,
                             rip_ids::kEndHoursEdit,   rip_ids::kEndMinutesEdit,   rip_ids::kEndSecondsEdit};

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The first two characters of an edit as a decimal number; false for an
// edit that holds none (empty while the user retypes it).
bool ReadEditNumber(const std::string& text, int& value) {
  // Only two characters are read, so "123" reads as 12; a second character that is not a digit
  // stops the number, so "5x" reads as 5.
  const std::string field = text.substr(0, 2);
  if (field.empty() || !std::isdigit(static_cast<unsigned char>(field[0]))) return false;
  value = 0;
  for (char c : field) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A time code of whole seconds with the frame byte of `keep`.
DVD_HMSF_TIMECODE WithSeconds(DVD_HMSF_TIMECODE keep, int seconds) {
  // Seconds below 0 or past the time code's limit are clamped first, and the frame byte of keep is
  // carried over.
  return TimecodeFromSeconds(std::clamp(seconds, 0, kLongestSeconds), keep.bFrames);
}

// The profile index a quality combo's selection names, within the list the
// profile has: "Highest" is the last of five, or the last there is.
int QualityChoice(int selection, std::size_t choices) {
  const int last = static_cast<int>(choices) - 1;
  // The combo lists Highest first while the profile's indices rise. With five choices, selection 0
  // gives 4 and 4 gives 0; with three choices, selection 0 gives 4, clamped to 2.
  return std::clamp(4 - selection, 0, last);
}

}  // namespace

const std::array<const char*, 5> TitleRangeLogic::kQualityItems = {"Highest", "Higher", "Normal", "Lower", "Lowest"};
const std::array<const char*, 2> TitleRangeLogic::kChannelItems = {"1(Mono)", "2(Stereo)"};

TitleRangeLogic::TitleRangeLogic(RipDialogLogic& logic, TitleListPort& titles, RipControlsPort& controls,
                                 RipRangePort& range, PromptsPort& prompts)
    : logic_(logic), titles_(titles), controls_(controls), range_(range), prompts_(prompts) {}

void TitleRangeLogic::SelectTitleRow(int row) {
  if (logic_.Ripping()) return;
  if (row < 0 || row >= logic_.RowCount()) return;
  logic_.SelectRow(row);
  logic_.FillStreamCombos(row);
}

void TitleRangeLogic::OnAudioChoice(int selection) {
  if (logic_.Ripping() || !logic_.Core() || selection < 0) return;
  // The choice is stored on the current row's record before the playing core switches to it.
  logic_.SetRowAudio(logic_.State().currentRow.load(), selection);
  logic_.Core()->SelectAudio(selection);
}

void TitleRangeLogic::OnSubtitleChoice(int selection) {
  if (logic_.Ripping() || !logic_.Core() || selection < 0) return;
  logic_.SetRowSubtitle(logic_.State().currentRow.load(), selection);
  CDvdMpcCore& core = *logic_.Core();
  // Item 0 is the hide entry, so selection n maps to subpicture stream n - 1; for example, 2
  // selects stream 1.
  if (selection == 0) {
    core.ShowSubpicture(false);
  } else {
    core.ShowSubpicture(true);
    core.SelectSubpicture(selection - 1);
  }
}

bool TitleRangeLogic::ListAcceptsClicks() const {
  // Clicks count only once discReady is non-zero and no title is being ripped.
  return !logic_.Ripping() && logic_.State().discReady.load() != 0;
}

void TitleRangeLogic::OnListNotify(int code, const app::ListViewNotify& notify) {
  switch (code) {
    case app::NM_DBLCLK:
      OnListDoubleClick(notify.item, notify.subItem);
      break;
    case app::NM_CLICK:
      OnListClick(notify.item, notify.subItem);
      break;
    case app::LVN_ITEMCHANGED:
      OnListItemChanged(notify.item, notify.newState);
      break;
    case app::LVN_COLUMNCLICK:
      OnListColumnClick();
      break;
    default:
      break;
  }
}

void TitleRangeLogic::OnListDoubleClick(int item, int subItem) {
  if (!ListAcceptsClicks() || item < 0 || subItem < 0 || item >= logic_.RowCount()) return;
  titles_.SetSelectionMark(item);
  ShowTitleRange(item);
  logic_.FillStreamCombos(item);
  logic_.State().currentRow = item;
  // Unlike a single click, a double click also reloads the DVD source to play the row, but only
  // when the queue is not running.
  if (!logic_.QueueRunning()) logic_.ReloadDvdSource(kReloadPlayRow);
}

void TitleRangeLogic::OnListClick(int item, int subItem) {
  if (!ListAcceptsClicks() || item < 0 || subItem < 0 || item >= logic_.RowCount()) return;
  logic_.State().currentRow = item;
  titles_.SetSelectionMark(item);
  ShowTitleRange(item);
  logic_.FillStreamCombos(item);
}

void TitleRangeLogic::OnListItemChanged(int item, unsigned newState) {
  if (!ListAcceptsClicks() || item < 0 || item >= logic_.RowCount()) return;
  // The check box's bits ride along in the state; only the selection counts.
  if ((newState & ~app::LVIS_STATEIMAGEMASK) != kSelectedFocused) return;
  logic_.State().currentRow = item;
  titles_.SetSelectionMark(item);
  ShowTitleRange(item);
}

void TitleRangeLogic::OnListColumnClick() {
  if (logic_.Ripping()) return;
  // The application title this program's window would put first is empty.
  range_.SetWindowTitle(" *");
}

void TitleRangeLogic::ShowTitleRange(int row) {
  if (row < 0 || row >= logic_.RowCount()) return;
  const OUTPUT_TITLE& title = logic_.Row(row).output;
  ShowTitleRange(row, 1, TimecodeSeconds(title.length), TimecodeSeconds(title.start), TimecodeSeconds(title.end));
}

void TitleRangeLogic::ShowTitleRange(int row, int minimum, int maximum, int start, int end) {
  // rangeSetting_ is a counter, so nested writes keep the guard up until the outermost write ends;
  // OnRangeChanged drops the slider messages the next two calls raise.
  ++rangeSetting_;
  range_.SetSliderLimits(minimum, maximum);
  range_.SetSliderSelection(start, end);
  --rangeSetting_;
  // The edits are written after the slider guard drops because WriteEdits raises its own guard.
  WriteEdits(start, end);
  // The list cells are written only when the row also exists in the list.
  if (titles_.RowCount() > 0 && row >= 0 && row < titles_.RowCount()) titles_.SetRangeTexts(row, start, end);
}

void TitleRangeLogic::ShowCurrentRowRange(int lengthSeconds, int startSeconds, int endSeconds) {
  ShowTitleRange(logic_.State().currentRow.load(), 1, lengthSeconds, startSeconds, endSeconds);
}

void TitleRangeLogic::WriteEdits(int start, int end) {
  // For example, start 3725 splits into 1, 2 and 5, shown as 01:02:05.
  const int values[6] = {start / 3600, start % 3600 / 60, start % 60, end / 3600, end % 3600 / 60, end % 60};
  // The previous flag is restored rather than cleared, so a nested call cannot end an outer
  // write's guard early.
  const bool outer = editWriting_;
  editWriting_ = true;
  // Negative parts are shown as 00.
  for (int i = 0; i < 6; ++i) range_.SetEditText(kEditIds[i], TwoDigits(std::max(0, values[i])));
  editWriting_ = outer;
}

void TitleRangeLogic::StoreCurrentRange(int start, int end) {
  const int row = logic_.State().currentRow.load();
  if (row < 0 || row >= logic_.RowCount()) return;
  const OUTPUT_TITLE& title = logic_.Row(row).output;
  // start and end replace only the whole seconds; each bound keeps its own frame byte.
  logic_.SetRowRange(row, WithSeconds(title.start, start), WithSeconds(title.end, end));
  if (titles_.RowCount() > 0 && row < titles_.RowCount()) titles_.SetRangeTexts(row, start, end);
}

win::LResult TitleRangeLogic::OnRangeChanged() {
  // Slider messages raised by ShowTitleRange or OnTimeEditChange arrive while rangeSetting_ is up
  // and are dropped here.
  if (!logic_.Core() || rangeSetting_ != 0) return 0;
  const double left = range_.SliderLeft();
  double right = range_.SliderRight();
  // Thumbs that meet still leave a second to rip; the slider stays as the user left it.
  if (right - left < 1) right = left + 1;
  // For example, left 100.4 and right 100.9 are less than a second apart, so right becomes 101.4;
  // truncation then gives start 100 and end 101.
  const int start = std::clamp(static_cast<int>(left), 0, kLongestSeconds);
  const int end = std::clamp(static_cast<int>(right), 0, kLongestSeconds);
  WriteEdits(start, end);
  StoreCurrentRange(start, end);
  return 0;
}

int TitleRangeLogic::CurrentRowLength() const {
  // The row's own title: the disc may be stopped or show another title
  // while the user edits a row's range.
  const int row = logic_.State().currentRow.load();
  if (row >= 0 && row < logic_.RowCount()) return TimecodeSeconds(logic_.Row(row).output.length);
  // Without a valid current row, the playing title's length is used, or 0 without a core, and a
  // length of 0 makes every start fail the check below.
  return logic_.Core() ? TimecodeSeconds(logic_.Core()->TitleLength()) : 0;
}

void TitleRangeLogic::OnTimeEditChange() {
  // WriteEdits raises editWriting_, so only the user's typing gets past this line.
  if (!logic_.Core() || editWriting_) return;
  int values[6];
  // An edit without a leading digit, such as one emptied while retyping, ends the check quietly
  // with no warning.
  for (int i = 0; i < 6; ++i)
    if (!ReadEditNumber(range_.EditText(kEditIds[i]), values[i])) return;
  // For example, 00:01:30 gives 90.
  const int start = values[0] * 3600 + values[1] * 60 + values[2];
  const int end = values[3] * 3600 + values[4] * 60 + values[5];
  const int length = CurrentRowLength();
  const char* warning = nullptr;
  // The checks run in order: start past the length, end past the length, then start before end.
  // Only a range that passes all three reaches the slider and the record; with length 600, 10 to
  // 600 is accepted but 600 to 610 is not.
  if (start >= length) {
    warning = kStartPastLengthText;
  } else if (end > length) {
    warning = kEndPastLengthText;
  } else if (start < end) {
    // The slider write is guarded so that its own change message does not write the edits back
    // while the user is typing.
    ++rangeSetting_;
    range_.SetSliderSelection(start, end);
    --rangeSetting_;
    StoreCurrentRange(start, end);
    return;
  } else {
    warning = kStartAfterEndText;
  }
  prompts_.ShowMessageBox("warning", true, warning, app::MB_OK | app::MB_ICONWARNING);
}

void TitleRangeLogic::OnQuickCombo(int id, int selection) {
  if (selection < 0) return;
  int code = 0;
  int index = selection;
  switch (id) {
    case rip_ids::kVideoSizeCombo:
      code = kOptionVideoSize;
      break;
    case rip_ids::kVideoQualityCombo:
      code = kOptionVideoBitRate;
      break;
    case rip_ids::kAudioQualityCombo:
      code = kOptionAudioBitRate;
      break;
    case rip_ids::kAudioChannelsCombo:
      code = kOptionAudioChannels;
      break;
    default:
      return;
  }
  COutputProfile& profile = logic_.Profile();
  const std::size_t choices = profile.Choices(code).size();
  if (choices == 0) return;  // the profile offers nothing to choose
  // The bit-rate combos list Highest first and map through QualityChoice. Size and channels use
  // the selection directly, capped at the last choice; for example, selection 3 with two choices
  // gives 1.
  if (code == kOptionVideoBitRate || code == kOptionAudioBitRate)
    index = QualityChoice(selection, choices);
  else
    index = std::min(index, static_cast<int>(choices) - 1);
  // Applied at once, so the next title started is encoded with it; a
  // running title's writer holds its own copy of the settings.
  profile.SetChoice(code, index);
  // When the settings panel is shown, it is sent the code of the option that changed.
  if (controls_.IsSettingsPanelVisible()) controls_.SendSettingsPanel(0, code);
}

QuickOptionCombos TitleRangeLogic::QuickCombosFor(const COutputProfile& profile) {
  QuickOptionCombos combos;
  combos.videoSizes = profile.Choices(kOptionVideoSize);
  combos.videoSize = profile.Selected(kOptionVideoSize);
  // This reverses QualityChoice: profile index 4 shows as selection 0 ("Highest") and 0 as 4,
  // while -1 (nothing selected) stays -1.
  const auto quality = [](int index) { return index < 0 ? -1 : std::clamp(4 - index, 0, 4); };
  combos.videoQuality = quality(profile.Selected(kOptionVideoBitRate));
  combos.audioQuality = quality(profile.Selected(kOptionAudioBitRate));
  // The channel combo has only two items, so anything above 1 shows as 1.
  combos.audioChannels = std::clamp(profile.Selected(kOptionAudioChannels), -1, 1);
  return combos;
}

bool TitleRangeLogic::RefusedNow(const char* what) {
  const char* why = nullptr;
  // Ripping is checked before list building, so a rip in progress gives its own message even when
  // both hold.
  if (logic_.Ripping() || logic_.QueueRunning())
    why = " while titles are being ripped. Stop the ripping first.";
  else if (logic_.ListBuilding())
    why = " while the title list is being built.";
  if (!why) return false;
  // The text is the caller's sentence plus the reason, for example "A title cannot be removed
  // while the title list is being built."
  prompts_.ShowMessageBox("warning", true, std::string(what) + why, app::MB_OK | app::MB_ICONWARNING);
  return true;
}

void TitleRangeLogic::OnRemove() {
  if (RefusedNow("A title cannot be removed")) return;
  const int row = logic_.State().currentRow.load();
  if (row < 0 || row >= titles_.RowCount() || row >= logic_.RowCount()) return;
  // The list row goes first and then the record, keeping the two in the same order.
  titles_.RemoveRow(row);
  logic_.RemoveRow(row);
  const int count = logic_.RowCount();
  // With no rows left, the stream combos are emptied and the current row becomes -1.
  if (count == 0) {
    logic_.State().currentRow = -1;
    controls_.FillCombo(rip_ids::kAudioCombo, {}, -1);
    controls_.FillCombo(rip_ids::kSubtitleCombo, {}, -1);
    return;
  }
  // The row that took its place, or the new last one: the current row
  // never points past the end.
  const int next = std::min(row, count - 1);
  // For example, removing row 4 of 5 leaves 4 rows, and row 3 becomes current.
  SelectTitleRow(next);
  ShowTitleRange(next);
}

void TitleRangeLogic::OnClear() {
  if (RefusedNow("The title list cannot be cleared")) return;
  // Rows are removed only when either side has some, but the disc is closed either way.
  if (titles_.RowCount() > 0 || logic_.RowCount() > 0) {
    titles_.RemoveAllRows();
    logic_.ClearRows();
  }
  logic_.CloseDisc();
  controls_.FillCombo(rip_ids::kAudioCombo, {}, -1);
  controls_.FillCombo(rip_ids::kSubtitleCombo, {}, -1);
  // Back to the start look: both fading pictures, no video, no list.
  controls_.ShowStartupPicture(true);
  controls_.ShowControl(rip_ids::kVideoHost, false);
  controls_.MoveControl(rip_ids::kVideoHost, kBigVideoArea);
  controls_.ShowControl(rip_ids::kTitleList, false);
}
