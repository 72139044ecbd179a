#pragma once

#include <memory>
#include <string>
#include <vector>

#include "companions/picker_config.h"
#include "skin/picker_row_button.h"
#include "platform/app/dialog.h"
#include "platform/win/drawing/bitmap.h"

// The two-column category and profile picker that opens above the main
// window's picker button: categories as picture rows on the left, the
// profiles of the category under the mouse on the right. Hovering a
// category shows its profiles; clicking a profile makes it current, hides
// the picker and tells the main window, in this order: (profile, 0),
// (profile, 1), hide, (uncheck, 0). The picker changes no job itself.
//
// Twelve category rows and six profile rows show at a time; arrow bars at
// the column edges page them, hovering an arrow scrolls one row each
// 300 ms, and the mouse wheel scrolls one row. Hiding keeps rows, checks and
// scroll positions.
//
// Modeless, created hidden by its owner and shown by it. UI thread.

class CDlgMenu : public app::Dialog {
 public:
  static constexpr int kTemplateId = 259;
  static constexpr int kCategoryRows = 12;
  static constexpr int kProfileRows = 6;
  static constexpr int kCategoryRowHeight = 25;
  static constexpr int kProfileRowHeight = 48;
  static constexpr int kColumnSplit = 152;
  static constexpr unsigned kHoverScrollMs = 300;
  enum : std::uintptr_t { kTimerProfileUp = 1, kTimerProfileDown = 2, kTimerCategoryUp = 3, kTimerCategoryDown = 4 };

  // The rectangle is the picker's place on the screen.
  CDlgMenu(PickerConfig config, const win::Rect& ownerRect);
  ~CDlgMenu() override;

  // The pictures disagree with the counts: what CheckPickerPictures said;
  // no rows are built then. Empty when all is well.
  const std::string& StartupError() const { return startupError_; }

  int ShownCategory() const { return shownCategory_; }
  int CategoryTopRow() const { return categoryTopRow_; }
  int ProfileTopRow() const { return profileTopRow_; }

  void ScrollCategories(int step);
  void ShowCategory(int category, int step);

  // Rows and arrows, for the owner's tests and pictures; null when absent.
  app::ImageButton* CategoryButton(int category) const;
  app::ImageButton* ProfileButton(int category, int row) const;
  win::WindowHandle ArrowHandle(int id) const { return Item(id); }

  bool PreTranslateMessage(const win::PostedMessage& message) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void BuildRows();
  void Notify(win::WParam code, win::LParam argument);
  void HideProfilesOf(int category);
  win::Point ToClient(const win::PostedMessage& message) const;
  int CategoryAt(win::Point client) const;
  int ProfileRowOf(win::WindowHandle window) const;
  void OnHover(bool entered, int id);
  void OnTick(std::uintptr_t timer);

  PickerConfig config_;
  win::Rect ownerRect_;
  std::string startupError_;
  win::Bitmap background_;
  win::Bitmap categoryStrip_;
  win::Bitmap categoryStripHot_;
  PickerRowButton profileUp_;
  PickerRowButton profileDown_;
  PickerRowButton categoryUp_;
  PickerRowButton categoryDown_;
  std::vector<win::Rect> categoryRects_;
  std::vector<win::Rect> profileRects_;
  std::vector<std::unique_ptr<PickerRowButton>> categoryButtons_;
  std::vector<std::vector<std::unique_ptr<PickerRowButton>>> profileButtons_;
  int shownCategory_ = 0;
  int categoryTopRow_ = 0;
  int profileTopRow_ = 0;
  int categoryOnShow_ = 0;  // whose profile rows are laid out
  win::Point lastMouse_{0, 0};
};
