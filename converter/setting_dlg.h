#pragma once

#include <array>
#include <functional>
#include <memory>

#include "companions/docked_option_panel.h"
#include "engine/convert_param.h"
#include "platform/app/option_tree.h"
#include "skin/option_tree_combo_item.h"

// The settings panel docked to the main window's right edge: an option tree
// with a "Video" group (only for profiles with a video codec list) and an
// "Audio" group, one drop-down row per option list of the selected profile.
// Each row selects the current job's own value (nothing when the profile's
// list does not hold it); without a current job, the profile's choice. A
// value chosen there becomes the option's selection and is applied at once,
// that option alone, to the current job and its row in the job list.
//
// While a job runs its record is left as it started: the change reaches the
// working copy (CurrentJob) and the selections only, as a profile change
// does. An empty list, or a current index that names no job, changes the
// working copy alone, for the jobs added next.
//
// WM_SETTINGS_PANEL (3024): wParam 0 reloads the rows of option lParam (0:
// all), wParam 1 rebuilds the tree; the answer is 1. Every show and hide
// re-places the panel beside its owner and rebuilds the tree. Enter and
// Escape never close it; its close button hides it.
//
// UI thread; owned by the main window, which destroys it with itself.

class CSettingDlg : public DockedOptionPanel {
 public:
  static constexpr int kTemplateId = 139;
  static constexpr int kBackgroundBitmap = 184;
  static constexpr int kCloseId = 1042;
  static constexpr int kTreeId = 107;
  static constexpr int kWidth = 268;
  static constexpr int kHeight = 560;

  // What the panel needs of the main window: whether a job runs now, and
  // its quick option combo `comboId` brought to `index` (changed only when
  // it differs). Either may be empty.
  struct Ports {
    std::function<bool()> isJobRunning;
    std::function<void(int comboId, int index)> syncQuickCombo;
  };

  explicit CSettingDlg(win::WindowHandle owner, Ports ports = {});
  ~CSettingDlg() override;

  void ApplyOptionChange(int rowId);
  void DockBesideHost() override;

 protected:
  bool OnInitDialog() override;
  bool OnNotify(const app::NotifyHeader& header, win::LResult& result) override;
  const std::vector<std::string>& OptionValues(int code) const override;
  // The entry holding the shown job's value (-1 when the list has none),
  // or the profile's choice without a job.
  int ShownSelection(int code) const override;

 private:
  // The job whose values the rows show: the working copy while a job runs,
  // else the current row's job; null when the current index names none.
  const CONVERT_PARAM* ShownJob() const;

  Ports ports_;
};
