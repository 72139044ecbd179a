/*
 * Keeps what the rip dialog logic writes through its ports as public fields, so a test can drive
 * the logic and then read back or change every row, edit and control. Each port method only stores
 * its arguments, counts the call or appends to a log, except that the title list keeps its
 * selection on the same row when rows are removed. The controls fake creates one real popup window
 * the first time the video host is asked for. ReleaseHost has to destroy that window before the
 * display backend is removed.
 */
#pragma once

// Fakes of the ripper main dialog's ports (ripper/rip_dialog_ports.h): the
// title list and the other controls kept in memory for tests and the
// rip-titles driver to read. The video host is a real (headless or not)
// window, since the navigation core hooks it. Header only and free of the
// test framework. UI thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/wnd.h"
#include "platform/win/windows/window_messages.h"
#include "ripper/rip_dialog_ports.h"

// Rows are held in a vector indexed by row number. A write to a row outside 0..RowCount()-1 is
// ignored, and a read returns false or an empty string, so a stale index from the logic never
// throws.
class FakeTitleList : public TitleListPort {
 public:
  struct Row {
    TitleRowText text;
    std::string status;
    bool checked = false;
  };
  struct Progress {
    int row;
    std::string text;
    int percent;
  };
  std::vector<Row> rows;
  // -1 means no row is selected; RemoveAllRows and RemoveRow reset it to -1.
  int selected = -1;
  // Every ShowRowProgress call is appended and never trimmed, so tests read back() for the latest
  // one.
  std::vector<Progress> progress;
  // Every status written, as "row:text", in order.
  std::vector<std::string> statusLog;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  bool IsRowChecked(int row) const override { return Valid(row) && rows[static_cast<std::size_t>(row)].checked; }
  std::string StatusText(int row) const override {
    return Valid(row) ? rows[static_cast<std::size_t>(row)].status : std::string();
  }
  // An invalid row leaves both the row and statusLog untouched. Only writes that land on a row are
  // logged.
  void SetStatusText(int row, const std::string& text) override {
    if (!Valid(row)) return;
    rows[static_cast<std::size_t>(row)].status = text;
    statusLog.push_back(std::to_string(row) + ":" + text);
  }
  void RemoveAllRows() override {
    rows.clear();
    selected = -1;
  }
  int AddTitleRow(const TitleRowText& row) override {
    // The status and checked state are copied out of the row text into the row's own fields.
    // SetStatusText and CheckOnly later change only these copies, while text.status keeps the
    // value it was added with. The new row's index is returned.
    rows.push_back({row, row.status, row.checked});
    return RowCount() - 1;
  }
  void SelectRow(int row) override { selected = row; }
  void ShowRowProgress(int row, const std::string& text, int percent) override {
    progress.push_back({row, text, percent});
  }
  // After an erase, later rows move down by one, so the selection follows them. For example, with
  // selected 3, removing row 1 gives 2, and removing row 3 itself gives -1. mark is not adjusted.
  void RemoveRow(int row) override {
    if (!Valid(row)) return;
    rows.erase(rows.begin() + row);
    if (selected == row) selected = -1;
    if (selected > row) --selected;
  }
  // Columns 3 and 4 are kept as the row's seconds.
  void SetRangeTexts(int row, int startSeconds, int endSeconds) override {
    if (!Valid(row)) return;
    rows[static_cast<std::size_t>(row)].text.startSeconds = startSeconds;
    rows[static_cast<std::size_t>(row)].text.endSeconds = endSeconds;
  }
  // Kept apart from selected: neither RemoveRow nor RemoveAllRows changes mark.
  void SetSelectionMark(int row) override { mark = row; }
  int mark = -1;
  // A test helper rather than a port method. It unchecks every row first, so CheckOnly({1}) on
  // three rows leaves only row 1 checked. Indices out of range are skipped, and duplicates are
  // harmless.
  void CheckOnly(const std::vector<int>& wanted) {
    for (Row& row : rows) row.checked = false;
    for (int row : wanted)
      if (Valid(row)) rows[static_cast<std::size_t>(row)].checked = true;
  }

 private:
  bool Valid(int row) const { return row >= 0 && row < RowCount(); }
};

// The range slider and the six time edits; the slider keeps what it is
// given, as the kit does for values inside its limits.
class FakeRipRange : public RipRangePort {
 public:
  // Neither value is clamped to minimum or maximum, so a test sees exactly what the logic sent.
  double minimum = 0, maximum = 1, left = 0, right = 0;
  std::map<int, std::string> edits;
  std::string windowTitle = "Zennard";
  // Counts limit writes and selection writes together, so a test can tell whether the slider was
  // touched at all.
  int sliderWrites = 0;

  void SetSliderLimits(double lo, double hi) override {
    minimum = lo;
    maximum = hi;
    ++sliderWrites;
  }
  void SetSliderSelection(double l, double r) override {
    left = l;
    right = r;
    ++sliderWrites;
  }
  double SliderLeft() const override { return left; }
  double SliderRight() const override { return right; }
  // An id that was never written reads as an empty string.
  std::string EditText(int id) const override {
    const auto it = edits.find(id);
    return it == edits.end() ? std::string() : it->second;
  }
  void SetEditText(int id, const std::string& text) override { edits[id] = text; }
  void SetWindowTitle(const std::string& text) override { windowTitle = text; }
  // The six edits as "hh:mm:ss-hh:mm:ss".
  std::string EditsText() const {
    // Edits that were never set give empty pieces, so with nothing written the result is "::-::".
    return EditText(1100) + ":" + EditText(1101) + ":" + EditText(1102) + "-" + EditText(1106) + ":" +
           EditText(1107) + ":" + EditText(1108);
  }
};

class FakeRipControls : public RipControlsPort {
 public:
  // These four maps are keyed by control id, and the last write wins. combos keeps the items
  // together with the selected index.
  std::map<int, bool> shown;
  std::map<int, bool> checked;
  std::map<int, std::string> texts;
  std::map<int, std::pair<std::vector<std::string>, int>> combos;
  std::map<int, win::Rect> moved;
  struct Range {
    int length, start, end;
  };
  // Each ShowRange call is appended, so back() is the latest range shown.
  std::vector<Range> ranges;
  bool startupPicture = true;
  int menusShown = 0;
  StreamMenus lastMenus;
  std::string pickerCaption, pickerTooltip;
  int comboRefreshes = 0;
  bool panelVisible = false;
  std::vector<std::pair<int, int>> panelMessages;

  // An id that was never shown or hidden counts as hidden.
  bool Shown(int id) const {
    const auto it = shown.find(id);
    return it != shown.end() && it->second;
  }
  std::string Text(int id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }

  void ShowControl(int id, bool on) override { shown[id] = on; }
  void SetChecked(int id, bool on) override { checked[id] = on; }
  void SetControlText(int id, const std::string& text) override { texts[id] = text; }
  void FillCombo(int id, const std::vector<std::string>& items, int selected) override { combos[id] = {items, selected}; }
  void MoveControl(int id, const win::Rect& rect) override { moved[id] = rect; }
  void ShowRange(int length, int start, int end) override { ranges.push_back({length, start, end}); }
  void ShowStartupPicture(bool on) override { startupPicture = on; }
  // The first call creates a 352x288 popup, and every later call returns the same handle until
  // ReleaseHost.
  win::WindowHandle VideoHostWindow() override {
    if (!host_) {
      host_ = std::make_unique<app::Wnd>();
      host_->CreateEx("", "", win::WS_POPUP, 0, win::Rect::FromSize(0, 0, 352, 288), 0);
    }
    return host_->Handle();
  }
  // Only the last menus are kept, and menusShown counts the calls.
  void ShowDvdMenu(const StreamMenus& menus) override {
    ++menusShown;
    lastMenus = menus;
  }
  void SetPickerButton(const std::string& caption, const std::string& tooltip) override {
    pickerCaption = caption;
    pickerTooltip = tooltip;
  }
  void RefreshQuickOptionCombos() override { ++comboRefreshes; }
  bool IsSettingsPanelVisible() const override { return panelVisible; }
  // Every pair is recorded in order, whether or not panelVisible is set.
  void SendSettingsPanel(int wParam, int lParam) override { panelMessages.push_back({wParam, lParam}); }
  // Destroys the video host (before the display goes).
  void ReleaseHost() { host_.reset(); }

 private:
  // Owned here so the window outlives every call to VideoHostWindow, until ReleaseHost or
  // destruction.
  std::unique_ptr<app::Wnd> host_;
};
