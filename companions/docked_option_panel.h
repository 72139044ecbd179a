#pragma once

#include <array>
#include <string>
#include <vector>

#include "skin/cx_skin_button.h"
#include "engine/device_profiles.h"
#include "platform/app/dialog.h"
#include "platform/app/option_tree.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/mag_dialog.h"
#include "skin/option_tree_combo_item.h"

// The window both programs' settings panels are made of: a popup docked
// beside its host, its background bitmap stretched over the client area,
// its body dragging it (as a caption would), and a skinned close button
// that hides it. Enter and Escape never reach it.
//
// Every show and hide docks the panel beside its host again, then rebuilds
// its option tree; a show first moves the host where both would not fit on
// the work area side by side (skin::CMagDialog). WM_SETTINGS_PANEL (3024):
// wParam 0 reloads the rows of option lParam (0: all), wParam 1 rebuilds
// the tree, any other wParam does nothing; the answer is 1. The tree holds
// a "Video" group (when the profile has video codecs) and an "Audio" group
// of drop-down rows, one per option of the shared row table that has
// values; where the panel docks, the values of each option and the entry
// shown are the panel's own (the pure virtuals).
//
// UI thread. A panel destroys its window in its own destructor, while its
// hooks still stand.

inline constexpr win::MessageId WM_SETTINGS_PANEL = 3024;

class DockedOptionPanel : public skin::CMagDialog {
 public:
  // The panel's size, close button and pictures (resource ids).
  struct Look {
    int width;
    int height;
    int closeId;
    win::Rect closeRect;
    int backgroundBitmap;
    int closeNormalBitmap;
    int closeHotBitmap;
    int closeMaskBitmap;
  };

  DockedOptionPanel(const Look& look, int templateId, win::WindowHandle host);

  virtual void DockBesideHost() = 0;
  void BuildOptionTree();
  // The rows of option `code` (0: all) read again.
  void ReloadOptionItem(int code);

  app::OptionTree& Tree() { return tree_; }
  // The row of an option code, null when it is not in the tree.
  skin::COptionTreeItemComboBox* RowOf(int code) const;

  bool PreTranslateMessage(const win::PostedMessage& message) override;

 protected:
  // The background and the close button's pictures; from OnInitDialog.
  void LoadSkin();
  const win::Bitmap& Background() const { return background_; }
  win::WindowHandle HostWindow() const { return host_window_; }

  // The values option `code` offers, and the entry its row shows (-1: none).
  virtual const std::vector<std::string>& OptionValues(int code) const = 0;
  virtual int ShownSelection(int code) const = 0;
  void FillRow(skin::COptionTreeItemComboBox& row, int code);

  // The close button was clicked: the dialog's cancel, which hides it.
  virtual void OnCloseButton() { OnCancel(); }

  bool OnCommand(int id, int code, win::WindowHandle control) override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 protected:
  app::OptionTree tree_;
  // By option code - 1; valid from one build of the tree to the next.
  std::array<skin::COptionTreeItemComboBox*, kOptionCount> rows_{};

 private:
  Look look_;
  win::WindowHandle host_window_;
  win::Bitmap background_;
  CxSkinButton close_;
};
