#pragma once

#include <array>
#include <functional>

#include "companions/docked_option_panel.h"
#include "platform/app/option_tree.h"
#include "ripper/output_profile.h"
#include "skin/option_tree_combo_item.h"

// The ripper's settings panel, docked flush against the main window's right
// edge: an option tree with a "Video" group (only for profiles with a video
// codec list) and an "Audio" group, one drop-down row per choice list of
// the current output profile (COutputProfile). A value chosen there becomes
// the profile's selected choice and is applied to its encoder values; the
// main window's four quick combos are told through the port. The aspect
// row's text describes the mode its chosen value sets ("strech:..." until
// the first choice).
//
// A rip in progress is never touched: its writer took a copy of the encoder
// values when its title started, so a change made during a rip reaches the
// next title ripped, as a quick-combo change does.
//
// WM_SETTINGS_PANEL (3024): wParam 0 reloads the rows of choice code lParam
// (0: all), wParam 1 rebuilds the tree; any other wParam does nothing; the
// answer is 1. Every show and hide docks the panel beside its host again
// and rebuilds the tree. Enter, Escape and WM_CLOSE never close it; its
// close button (1161) and the host's Toggle do.
//
// UI thread. The host (the main window, parent of the panel) owns it and
// destroys it before itself; the profile outlives it.

class CDlgSetting : public DockedOptionPanel {
 public:
  static constexpr int kTemplateId = 255;
  static constexpr int kBackgroundBitmap = 256;
  static constexpr int kCloseId = 1161;
  static constexpr int kTreeId = 1216;
  static constexpr int kWidth = 234;
  static constexpr int kHeight = 580;
  // The main window's quick combos the panel keeps in step.
  static constexpr int kVideoSizeCombo = 1217;
  static constexpr int kVideoQualityCombo = 1218;
  static constexpr int kAudioQualityCombo = 1219;
  static constexpr int kChannelsCombo = 1220;

  // What the panel asks of the main window: select `index` in its quick
  // combo `comboId` without a change notification (-1 selects nothing).
  // May be empty.
  struct Ports {
    std::function<void(int comboId, int index)> syncQuickCombo;
  };

  CDlgSetting(win::WindowHandle host, COutputProfile& profile, Ports ports = {});
  ~CDlgSetting() override;

  // Shows the panel when hidden, hides it when shown (the host's "Setting"
  // button); either way it is docked and rebuilt.
  void Toggle();
  bool IsShown() const;

  void ApplyOptionChange(int rowId);
  void DockBesideHost() override;

 protected:
  bool OnInitDialog() override;
  // Hides the panel without ending the dialog.
  void OnCloseButton() override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  bool OnNotify(const app::NotifyHeader& header, win::LResult& result) override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;
  // The profile's choices and its chosen entry.
  const std::vector<std::string>& OptionValues(int code) const override;
  int ShownSelection(int code) const override;

 private:
  COutputProfile& profile_;
  Ports ports_;
};
