// The picker's input: which mouse moves, clicks, wheel turns and keys it
// takes before its rows see them, its arrows and its hover timers.
#include "companions/dlg_menu.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "skin/picture_background.h"

// Wheel messages carry screen coordinates. The other mouse messages carry coordinates in the
// window they were sent to, often a row button, so they are mapped through the screen into the
// picker's client area.
win::Point CDlgMenu::ToClient(const win::PostedMessage& message) const {
  const win::Point at = win::PointFromParam(message.lParam);
  if (message.message == win::WM_MOUSEWHEEL) return win::ScreenToClient(Handle(), at);
  return win::ScreenToClient(Handle(), win::ClientToScreen(message.window, at));
}

// Only visible rows are matched, so rows paged out of view never answer; the result is -1 when the
// point is on none.
int CDlgMenu::CategoryAt(win::Point client) const {
  for (int i = 0; i < static_cast<int>(categoryButtons_.size()); ++i) {
    const win::WindowHandle button = categoryButtons_[i]->Handle();
    if (!win::IsWindowVisible(button)) continue;
    if (win::GetWindowRectInParent(button).Contains(client)) return i;
  }
  return -1;
}

// Searches only the rows of shownCategory_; a click on any other window gives -1.
int CDlgMenu::ProfileRowOf(win::WindowHandle window) const {
  if (shownCategory_ < 0 || shownCategory_ >= static_cast<int>(profileButtons_.size())) return -1;
  const auto& rows = profileButtons_[shownCategory_];
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (rows[r]->Handle() == window) return r;
  }
  return -1;
}

bool CDlgMenu::PreTranslateMessage(const win::PostedMessage& message) {
  switch (message.message) {
    case win::WM_MOUSEMOVE: {
      const win::Point at = ToClient(message);
      lastMouse_ = at;
      // Moves over the profile column are left to the rows.
      if (at.x > kColumnSplit) break;
      const int category = CategoryAt(at);
      if (category < 0) break;
      auto& hovered = *categoryButtons_[category];
      // Over a category row the move is swallowed. A row that is already checked changes nothing;
      // otherwise it becomes the one checked row and, when it is new, its profiles show.
      if (hovered.GetCheck() == app::BST_CHECKED) return true;
      for (auto& button : categoryButtons_) {
        if (button.get() != &hovered && button->GetCheck() != app::BST_UNCHECKED) button->SetCheck(app::BST_UNCHECKED);
      }
      hovered.SetCheck(app::BST_CHECKED);
      if (category != shownCategory_) ShowCategory(category, 0);
      return true;
    }
    case win::WM_LBUTTONDOWN: {
      const win::Point at = ToClient(message);
      if (at.x <= kColumnSplit) break;
      const int row = ProfileRowOf(message.window);
      if (row < 0) break;
      // Each pointer and callback in the config is optional and skipped when unset; storeChoice
      // hears the category with -1 before it hears the row.
      if (config_.currentCategory) *config_.currentCategory = shownCategory_;
      if (config_.storeChoice) config_.storeChoice(shownCategory_, -1);
      Notify(config_.profileCode, 0);
      if (config_.currentProfileIndex) *config_.currentProfileIndex = row;
      if (config_.storeChoice) config_.storeChoice(shownCategory_, row);
      Notify(config_.profileCode, 1);
      win::ShowWindow(Handle(), win::SW_HIDE);
      Notify(config_.uncheckCode, 0);
      return true;
    }
    case win::WM_KEYDOWN:
      // Escape still goes on to the dialog's own handling after the notice.
      if (message.wParam == win::VK_ESCAPE) Notify(config_.uncheckCode, 0);
      break;
    case win::WM_MOUSEWHEEL: {
      const win::Point at = ToClient(message);
      const auto delta = static_cast<std::int16_t>(win::HighWord(message.wParam));
      // Only the sign of the delta counts: any turn away from the user moves one row up, and any
      // turn toward the user moves one row down.
      const int step = delta > 0 ? -1 : (delta < 0 ? 1 : 0);
      if (step == 0) break;
      // The category column scrolls for x from 0 to 150 and the profile column for x from 153 to
      // 459; the wheel message is never swallowed.
      if (at.x >= 0 && at.x < 151) {
        ScrollCategories(step);
      } else if (at.x > kColumnSplit && at.x < 460) {
        ShowCategory(shownCategory_, step);
      }
      break;
    }
    default:
      break;
  }
  return app::Dialog::PreTranslateMessage(message);
}

bool CDlgMenu::OnCommand(int id, int code, win::WindowHandle control) {
  // A click on an arrow pages a whole column: six profile rows or twelve category rows.
  if (code != app::BN_CLICKED) return false;
  if (id == config_.profileUp.id) {
    ShowCategory(shownCategory_, -kProfileRows);
  } else if (id == config_.profileDown.id) {
    ShowCategory(shownCategory_, kProfileRows);
  } else if (id == config_.categoryUp.id) {
    ScrollCategories(-kCategoryRows);
  } else if (id == config_.categoryDown.id) {
    ScrollCategories(kCategoryRows);
  } else {
    return false;
  }
  return true;
}

void CDlgMenu::OnHover(bool entered, int id) {
  std::uintptr_t timer = 0;
  if (id == config_.profileUp.id) timer = kTimerProfileUp;
  else if (id == config_.profileDown.id) timer = kTimerProfileDown;
  else if (id == config_.categoryUp.id) timer = kTimerCategoryUp;
  else if (id == config_.categoryDown.id) timer = kTimerCategoryDown;
  // Ids other than the four arrows have no timer. Entering an arrow starts a 300 ms repeat that
  // OnTick turns into one-row steps; leaving stops it, as does reaching the end.
  if (timer == 0) return;
  if (entered) {
    win::SetTimer(Handle(), timer, kHoverScrollMs);
  } else {
    win::KillTimer(Handle(), timer);
  }
}

void CDlgMenu::OnTick(std::uintptr_t timer) {
  switch (timer) {
    case kTimerProfileUp: ShowCategory(shownCategory_, -1); break;
    case kTimerProfileDown: ShowCategory(shownCategory_, 1); break;
    case kTimerCategoryUp: ScrollCategories(-1); break;
    case kTimerCategoryDown: ScrollCategories(1); break;
    default: break;
  }
}

win::LResult CDlgMenu::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case WM_BUTTON_HOVER:
      // wParam says whether the mouse entered or left; lParam carries the control id.
      OnHover(wParam != 0, static_cast<int>(lParam));
      return 0;
    case win::kTimerMessage:
      OnTick(wParam);
      return 0;
    case win::WM_ERASEBKGND:
      if (skin::EraseWithPicture(wParam, ClientRect(), background_)) return 1;
      break;
    default:
      break;
  }
  return app::Dialog::OnMessage(message, wParam, lParam);
}
