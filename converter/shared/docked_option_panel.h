#pragma once

#include "converter/shared/cx_skin_button.h"
#include "platform/app/dialog.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/mag_dialog.h"

// The window both programs' settings panels are made of: a popup docked
// beside its host, its background bitmap stretched over the client area,
// its body dragging it (as a caption would), and a skinned close button
// that hides it. Enter and Escape never reach it.
//
// Every show and hide docks the panel beside its host again, then rebuilds
// its option tree. WM_SETTINGS_PANEL (3024): wParam 0 reloads the rows of
// option lParam (0: all), wParam 1 rebuilds the tree, any other wParam does
// nothing; the answer is 1. Where the panel docks and what its tree holds
// are the panel's own (the pure virtuals).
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
  virtual void BuildOptionTree() = 0;
  // The rows of option `code` (0: all) read again.
  virtual void ReloadOptionItem(int code) = 0;

  bool PreTranslateMessage(const win::PostedMessage& message) override;

 protected:
  // The background and the close button's pictures; from OnInitDialog.
  void LoadSkin();
  const win::Bitmap& Background() const { return background_; }
  win::WindowHandle HostWindow() const { return host_window_; }

  // The close button was clicked: the dialog's cancel, which hides it.
  virtual void OnCloseButton() { OnCancel(); }

  bool OnCommand(int id, int code, win::WindowHandle control) override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  Look look_;
  win::WindowHandle host_window_;
  win::Bitmap background_;
  CxSkinButton close_;
};
