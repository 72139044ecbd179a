#pragma once

#include <string>

// What the conversion engine asks of the converter's main window. The engine
// draws nothing itself: the main dialog implements these, tests fake them.

// The job list control (one row per job) and the commands that redraw it.
class JobListPort {
 public:
  virtual ~JobListPort() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual bool IsRowChecked(int row) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  // Writes a new row: source, output name, range in whole seconds, status.
  virtual void SetJobRowText(int row, const std::string& source, const std::string& output,
                             int startSeconds, int endSeconds, const std::string& status) = 0;
  virtual void SelectJob(int index, int flag) = 0;
  virtual void RefreshJobList() = 0;
  // Shows "-" as the status of rows first..last (their jobs' run fields
  // have just been cleared).
  virtual void ShowJobStatusReset(int first, int last) = 0;
  // The status cell of row as a progress bar, its value, and back to text.
  virtual void ShowRowProgress(int row) = 0;
  virtual void SetRowProgress(int percent) = 0;
  virtual void ClearCurrentRowProgress() = 0;
};

// The other controls of the main dialog that the queue touches.
class QueueControlsPort {
 public:
  virtual ~QueueControlsPort() = default;
  // true: Stop shown, Start hidden; false: the other way round.
  virtual void ShowConverting(bool converting) = 0;
  virtual bool IsShutDownChecked() const = 0;
  virtual void Repaint() = 0;
  virtual void RefreshSettingsPanel() = 0;
  virtual bool IsSettingsPanelVisible() const = 0;
  // Sends the settings panel its message with (wParam, lParam).
  virtual void SendSettingsPanel(int wParam, int lParam) = 0;
  virtual void SetPickerButton(const std::string& text, const std::string& tooltip) = 0;
  virtual void UncheckPickerButton() = 0;
  // Quick option combos: refresh from the current profile's option lists.
  virtual void UpdateQuickOptionCombos() = 0;
};

// Messages and dialogs the engine raises.
class PromptsPort {
 public:
  virtual ~PromptsPort() = default;
  // The skinned message box; owner false means none given. Returns the button code.
  virtual int ShowMessageBox(const std::string& caption, bool ownerIsMainDialog, const std::string& text,
                             unsigned style) = 0;
  // The framework's plain message box with the application's title and OK.
  virtual void ShowSystemMessageBox(const std::string& text, const std::string& caption) = 0;
  // The shut-down countdown; 1 when the computer should be powered off.
  virtual int RunShutDownDialog() = 0;
  virtual void PowerOffComputer() = 0;
};

struct ConvertDialogPorts {
  JobListPort& jobList;
  QueueControlsPort& controls;
  PromptsPort& prompts;
};
