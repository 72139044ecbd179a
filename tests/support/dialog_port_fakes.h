#pragma once

// Fakes of the engine's dialog ports (engine/convert_dialog_ports.h): the
// converter's main window as the engine sees it, kept in memory for tests
// and the benchmark to read. Each fake records what it is told; given an
// event log, it also writes the calls whose order matters there, in one
// sequence with the other fakes sharing the log. Header only and free of
// the test framework, so that bench/ can use them too. UI thread only.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/convert_dialog_ports.h"
#include "engine/job_list.h"

// One ordered record of what the fakes of a test were asked to do.
using EventLog = std::vector<std::string>;

// The job list control. Its rows are those of `checked`, with their ticks;
// a list that follows the job list shows one ticked row per job of JobList
// instead. Selections go to the event log as "select N".
class FakeJobList : public JobListPort {
 public:
  static constexpr int kOutputColumn = 4;
  static constexpr int kStatusColumn = 5;

  explicit FakeJobList(EventLog* log = nullptr) : log_(log) {}

  std::vector<bool> checked;
  bool followsJobList = false;
  int columns = 6;
  // Texts by (row, column); a written row puts its output name and status
  // in their columns.
  std::map<std::pair<int, int>, std::string> cells;
  // Each written row as "source|output|start-end|status", by row.
  std::vector<std::string> writtenRows;
  int progressShownRow = -1;  // the row whose status shows a progress bar
  std::vector<int> progressValues;
  int progressCleared = 0;

  std::string Cell(int row, int column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? std::string() : it->second;
  }
  std::string Status(int row) const { return Cell(row, kStatusColumn); }
  std::string Output(int row) const { return Cell(row, kOutputColumn); }

  int RowCount() const override { return followsJobList ? JobList.Size() : static_cast<int>(checked.size()); }
  int ColumnCount() const override { return columns; }
  bool IsRowChecked(int row) const override {
    if (row < 0 || row >= RowCount()) return false;
    return followsJobList || checked[static_cast<std::size_t>(row)];
  }
  void SetCellText(int row, int column, const std::string& text) override { cells[{row, column}] = text; }
  void SetJobRowText(int row, const std::string& source, const std::string& output, int startSeconds,
                     int endSeconds, const std::string& status) override {
    cells[{row, kOutputColumn}] = output;
    cells[{row, kStatusColumn}] = status;
    if (row < 0) return;
    if (static_cast<std::size_t>(row) >= writtenRows.size()) writtenRows.resize(static_cast<std::size_t>(row) + 1);
    writtenRows[static_cast<std::size_t>(row)] = source + "|" + output + "|" + std::to_string(startSeconds) + "-" +
                                                 std::to_string(endSeconds) + "|" + status;
  }
  void SelectJob(int index, int) override {
    if (log_) log_->push_back("select " + std::to_string(index));
  }
  void RefreshJobList() override {}
  void ShowJobStatusReset(int first, int last) override {
    for (int row = first; row <= last; ++row) cells[{row, kStatusColumn}] = "-";
  }
  void ShowRowProgress(int row) override { progressShownRow = row; }
  void SetRowProgress(int percent) override { progressValues.push_back(percent); }
  void ClearCurrentRowProgress() override {
    progressShownRow = -1;
    ++progressCleared;
  }

 private:
  EventLog* log_;
};

// The main dialog's other controls that the queue touches.
class FakeQueueControls : public QueueControlsPort {
 public:
  bool converting = false;  // Stop shown rather than Start
  bool shutDownChecked = false;
  bool panelVisible = false;
  std::string pickerText, pickerTooltip;
  bool pickerUnchecked = false;
  std::vector<std::pair<int, int>> panelMessages;
  int comboUpdates = 0;

  void ShowConverting(bool on) override { converting = on; }
  bool IsShutDownChecked() const override { return shutDownChecked; }
  void Repaint() override {}
  void RefreshSettingsPanel() override {}
  bool IsSettingsPanelVisible() const override { return panelVisible; }
  void SendSettingsPanel(int wParam, int lParam) override { panelMessages.push_back({wParam, lParam}); }
  void SetPickerButton(const std::string& text, const std::string& tooltip) override {
    pickerText = text;
    pickerTooltip = tooltip;
  }
  void UncheckPickerButton() override { pickerUnchecked = true; }
  void UpdateQuickOptionCombos() override { ++comboUpdates; }
};

// The message boxes and the shut-down countdown. A box is answered with its
// default button; the event log gets "box CAPTION: TEXT", "system box",
// "shut-down dialog" and "power off".
class FakePrompts : public PromptsPort {
 public:
  explicit FakePrompts(EventLog* log = nullptr) : log_(log) {}

  std::vector<std::string> boxes;        // "caption: text" of each skinned box
  std::vector<std::string> systemBoxes;  // "caption: text" of each plain box
  std::string lastSystemText;            // the text of the last plain box
  int shutDownAnswer = 0;                // what the countdown returns

  int ShowMessageBox(const std::string& caption, bool, const std::string& text, unsigned style) override {
    boxes.push_back(caption + ": " + text);
    Log("box " + caption + ": " + text);
    return (style & 0x0F) == kYesNo ? kYes : kOk;
  }
  void ShowSystemMessageBox(const std::string& text, const std::string& caption) override {
    systemBoxes.push_back(caption + ": " + text);
    lastSystemText = text;
    Log("system box");
  }
  int RunShutDownDialog() override {
    Log("shut-down dialog");
    return shutDownAnswer;
  }
  void PowerOffComputer() override { Log("power off"); }

 private:
  static constexpr unsigned kYesNo = 4;
  static constexpr int kOk = 1, kYes = 6;

  void Log(const std::string& event) {
    if (log_) log_->push_back(event);
  }
  EventLog* log_;
};
