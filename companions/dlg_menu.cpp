/*
 * Builds and pages the picker's picture rows. OnInitDialog places the window and checks the strips
 * with CheckPickerPictures; it calls BuildRows only when they match. BuildRows cuts each strip
 * into one bitmap per row, creates a hidden check-box button for each row and shows the first
 * page. ScrollCategories and ShowCategory share one pattern: hide every row of a column, place the
 * rows from the new top row into fixed slots, then show each arrow only when rows lie beyond it.
 */
#include "companions/dlg_menu.h"

#include <algorithm>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"

namespace {

constexpr int kSlideUp = 15;  // rows move up into the hidden up arrow's place

app::DialogLayout PickerLayout(const PickerConfig& config) {
  app::DialogLayout layout;
  // A 463 by 339 popup with four arrow bars. The category column sits at x 1 and is 151 wide; the
  // profile column sits at x 153 and is 309 wide. Each column has a bar at the top (y 1) and at
  // the bottom (y 321).
  layout.rect = win::Rect::FromSize(0, 0, 463, 339);
  layout.style = win::WS_POPUP;  // hidden until the owner shows it
  layout.items = {
      {config.categoryUp.id, "Button", win::Rect::FromSize(1, 1, 151, 17), 0, ""},
      {config.categoryDown.id, "Button", win::Rect::FromSize(1, 321, 151, 17), 0, ""},
      {config.profileUp.id, "Button", win::Rect::FromSize(153, 1, 309, 17), 0, ""},
      {config.profileDown.id, "Button", win::Rect::FromSize(153, 321, 309, 17), 0, ""},
  };
  return layout;
}

// The band (0, top)-(width, top + height) of a strip, cut to the strip.
win::Bitmap Cut(const win::Bitmap& strip, int top, int width, int height) {
  if (!strip) return {};
  width = std::min(width, strip.Width());
  // Height is clipped to what is left below top, so a band running past the strip is shortened and
  // one starting past its end comes back empty; a 100-pixel strip cut at 90 for 25 gives 10 rows.
  height = std::min(height, strip.Height() - top);
  if (width <= 0 || height <= 0) return {};
  win::Bitmap row(width, height);
  win::DeviceContext dc(row);
  dc.BitBlt(win::Rect::FromSize(0, 0, width, height), strip, {0, top});
  return row;
}

void Place(app::Wnd* button, const win::Rect& slot, int lift) {
  win::MoveWindow(button->Handle(), slot.left, slot.top - lift, slot.Width(), slot.Height());
  win::ShowWindow(button->Handle(), win::SW_SHOW);
}

// A hidden row lets go of the mouse: it would otherwise take the clicks
// meant for the row now shown in its place.
void Hide(app::Wnd* button) {
  if (win::GetCapture() == button->Handle()) win::ReleaseCapture();
  win::ShowWindow(button->Handle(), win::SW_HIDE);
}

}  // namespace

// Returns an empty string when every strip matches, otherwise a message for the first mismatch
// only. Each category strip must be exactly 25 pixels per category, and each profile strip 48
// pixels per profile; with 3 categories both category strips must be 75 high. The counts in the
// messages are whole labels, so a 100-pixel profile strip reports 2.
std::string CheckPickerPictures(const PickerConfig& config) {
  const int categories = config.CategoryCount();
  if (static_cast<int>(config.profileStrips.size()) != categories) {
    return "the picker has " + std::to_string(config.profileStrips.size()) + " profile pictures for " +
           std::to_string(categories) + " categories";
  }
  for (int strip : {config.categoryStrip, config.categoryStripHot}) {
    const win::Bitmap labels = win::LoadBitmapResource(strip);
    if (labels.Height() != categories * CDlgMenu::kCategoryRowHeight) {
      return "picture " + std::to_string(strip) + " holds " +
             std::to_string(labels.Height() / CDlgMenu::kCategoryRowHeight) + " category labels, the picker has " +
             std::to_string(categories) + " categories";
    }
  }
  for (int c = 0; c < categories; ++c) {
    for (int strip : {config.profileStrips[c].first, config.profileStrips[c].second}) {
      const win::Bitmap rows = win::LoadBitmapResource(strip);
      const int expected = config.profileCounts[c] * CDlgMenu::kProfileRowHeight;
      if (rows.Height() != expected) {
        return "picture " + std::to_string(strip) + " of category " + std::to_string(c) + " holds " +
               std::to_string(rows.Height() / CDlgMenu::kProfileRowHeight) + " profile labels (" +
               std::to_string(rows.Height()) + " pixels high); the category has " +
               std::to_string(config.profileCounts[c]) + " profiles";
      }
    }
  }
  return {};
}

CDlgMenu::CDlgMenu(PickerConfig config, const win::Rect& ownerRect)
    : app::Dialog(PickerLayout(config)), config_(std::move(config)), ownerRect_(ownerRect) {
  BindControl(config_.profileUp.id, profileUp_);
  BindControl(config_.profileDown.id, profileDown_);
  BindControl(config_.categoryUp.id, categoryUp_);
  BindControl(config_.categoryDown.id, categoryDown_);
}

CDlgMenu::~CDlgMenu() {
  // The rows are children of the picker: they go before it does.
  for (auto& category : profileButtons_) {
    for (auto& button : category) button->DestroyWindow();
  }
  for (auto& button : categoryButtons_) button->DestroyWindow();
  DestroyWindow();
}

app::ImageButton* CDlgMenu::CategoryButton(int category) const {
  // Out-of-range indexes, and any index before BuildRows has run, give null.
  if (category < 0 || category >= static_cast<int>(categoryButtons_.size())) return nullptr;
  return categoryButtons_[category].get();
}

app::ImageButton* CDlgMenu::ProfileButton(int category, int row) const {
  if (category < 0 || category >= static_cast<int>(profileButtons_.size())) return nullptr;
  const auto& rows = profileButtons_[category];
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return rows[row].get();
}

bool CDlgMenu::OnInitDialog() {
  background_ = win::LoadBitmapResource(config_.background);
  win::MoveWindow(Handle(), ownerRect_.left, ownerRect_.top, ownerRect_.Width(), ownerRect_.Height());
  // On a mismatch no rows are built and the message stays readable through StartupError; the
  // window has already been placed.
  startupError_ = CheckPickerPictures(config_);
  if (startupError_.empty()) BuildRows();
  return false;
}

void CDlgMenu::BuildRows() {
  const struct {
    PickerRowButton* button;
    const PickerArrow* arrow;
  } arrows[] = {{&categoryUp_, &config_.categoryUp},
                {&categoryDown_, &config_.categoryDown},
                {&profileUp_, &config_.profileUp},
                {&profileDown_, &config_.profileDown}};
  for (const auto& a : arrows) {
    a.button->SetBitmaps(win::LoadBitmapResource(a.arrow->over), std::nullopt, win::LoadBitmapResource(a.arrow->normal),
                         std::nullopt);
    // Every arrow starts hidden; the paging calls below show each one only when there are rows
    // past it.
    Hide(a.button);
  }

  categoryStrip_ = win::LoadBitmapResource(config_.categoryStrip);
  categoryStripHot_ = win::LoadBitmapResource(config_.categoryStripHot);
  const int categories = config_.CategoryCount();
  const std::uint32_t rowStyle = app::BS_AUTOCHECKBOX | app::BS_LEFT;
  for (int i = 0; i < categories; ++i) {
    // Category slot i spans y 21 + 25i to 46 + 25i and x 4 to 150, which the 146-pixel cut width
    // below matches; row 2, for example, covers y 71 to 96.
    const win::Rect rect{4, 21 + kCategoryRowHeight * i, 150, 46 + kCategoryRowHeight * i};
    categoryRects_.push_back(rect);
    auto button = std::make_unique<PickerRowButton>();
    button->SetCheckBoxMode(true);
    button->CreateEx("Button", "", win::WS_CHILD | rowStyle, 0, rect, Handle(), config_.categoryIdBase + i);
    button->SetBitmaps(Cut(categoryStripHot_, kCategoryRowHeight * i, 146, kCategoryRowHeight), std::nullopt,
                       Cut(categoryStrip_, kCategoryRowHeight * i, 146, kCategoryRowHeight), std::nullopt);
    categoryButtons_.push_back(std::move(button));
  }

  const int width = config_.profileRight - 156;
  for (int r = 0; r < kProfileRows; ++r) {
    profileRects_.push_back({156, 21 + kProfileRowHeight * r, config_.profileRight, 69 + kProfileRowHeight * r});
  }
  profileButtons_.resize(categories);
  for (int c = 0; c < categories; ++c) {
    const win::Bitmap strip = win::LoadBitmapResource(config_.profileStrips[c].first);
    const win::Bitmap stripHot = win::LoadBitmapResource(config_.profileStrips[c].second);
    for (int r = 0; r < config_.profileCounts[c]; ++r) {
      // Each row is created at its natural place, which lies below the slots for rows past the
      // sixth, and without WS_VISIBLE; Place moves it into a slot when it is paged into view.
      const win::Rect rect{156, 21 + kProfileRowHeight * r, config_.profileRight, 69 + kProfileRowHeight * r};
      auto button = std::make_unique<PickerRowButton>();
      button->SetCheckBoxMode(true);
      // Each category gets a block of 40 ids: row 3 of category 2 is profileIdBase + 83.
      button->CreateEx("Button", "", win::WS_CHILD | rowStyle, 0, rect, Handle(), config_.profileIdBase + 40 * c + r);
      button->SetBitmaps(Cut(stripHot, kProfileRowHeight * r, width, kProfileRowHeight), std::nullopt,
                         Cut(strip, kProfileRowHeight * r, width, kProfileRowHeight), std::nullopt);
      profileButtons_[c].push_back(std::move(button));
    }
  }
  // Step 0 only lays out the first page: category rows from row 0 and the profiles of category 0.
  categoryOnShow_ = 0;
  ScrollCategories(0);
  ShowCategory(0, 0);
}

// Moves the category column by step rows. At either end, a step further out only stops that
// direction's hover timer and changes nothing; step 0 always lays the page out again. With 20
// categories, top 5 and step 12, top becomes 17 and rows 17 to 19 fill slots 0 to 2; the down
// arrow then hides because 29 is not below 20.
void CDlgMenu::ScrollCategories(int step) {
  const int categories = static_cast<int>(categoryButtons_.size());
  if (categories == 0) return;
  if (categoryTopRow_ <= 0 && step < 0) {
    win::KillTimer(Handle(), kTimerCategoryUp);
    categoryTopRow_ = 0;
    return;
  }
  if (categoryTopRow_ + kCategoryRows >= categories && step > 0) {
    win::KillTimer(Handle(), kTimerCategoryDown);
    return;
  }
  for (auto& button : categoryButtons_) Hide(button.get());
  const int top = std::clamp(categoryTopRow_ + step, 0, categories - 1);
  // Rows are lifted only when the requested top is the first row or above it, the case in which
  // the up arrow is hidden.
  const int lift = categoryTopRow_ + step <= 0 ? kSlideUp : 0;
  const int end = std::min(top + kCategoryRows, categories);
  for (int row = top, slot = 0; row < end; ++row, ++slot) Place(categoryButtons_[row].get(), categoryRects_[slot], lift);
  categoryTopRow_ = top;
  win::ShowWindow(categoryUp_.Handle(), top > 0 ? win::SW_SHOW : win::SW_HIDE);
  win::ShowWindow(categoryDown_.Handle(), top + kCategoryRows < categories ? win::SW_SHOW : win::SW_HIDE);
}

void CDlgMenu::HideProfilesOf(int category) {
  if (category < 0 || category >= static_cast<int>(profileButtons_.size())) return;
  for (auto& button : profileButtons_[category]) Hide(button.get());
}

// Choosing another category hides the rows of the one laid out before and starts the new one at
// its first row. A category of at most six profiles has no paging: its arrows and timers stop and
// all its rows are placed, lifted. shownCategory_ changes even when the step is refused at an end.
void CDlgMenu::ShowCategory(int category, int step) {
  if (category < 0 || category >= static_cast<int>(profileButtons_.size())) return;
  shownCategory_ = category;
  if (category != categoryOnShow_) {
    HideProfilesOf(categoryOnShow_);
    categoryOnShow_ = category;
    profileTopRow_ = 0;
  }
  auto& rows = profileButtons_[category];
  const int count = static_cast<int>(rows.size());
  if (count <= kProfileRows) {
    win::KillTimer(Handle(), kTimerProfileUp);
    win::KillTimer(Handle(), kTimerProfileDown);
    Hide(&profileUp_);
    Hide(&profileDown_);
    for (int i = 0; i < count; ++i) Place(rows[i].get(), profileRects_[i], kSlideUp);
    return;
  }
  if (profileTopRow_ <= 0 && step < 0) {
    win::KillTimer(Handle(), kTimerProfileUp);
    profileTopRow_ = 0;
    return;
  }
  if (profileTopRow_ + kProfileRows >= count && step > 0) {
    win::KillTimer(Handle(), kTimerProfileDown);
    return;
  }
  for (auto& button : rows) Hide(button.get());
  const int wanted = profileTopRow_ + step;
  // With 10 profiles, top 0 and step 6, top becomes 6; rows 6 to 9 fill four slots and the down
  // arrow hides because 12 is not below 10.
  const int top = std::min(std::max(wanted, 0), count - 1);
  const int lift = wanted <= 0 ? kSlideUp : 0;
  const int end = std::min(top + kProfileRows, count);
  for (int row = top, slot = 0; row < end; ++row, ++slot) Place(rows[row].get(), profileRects_[slot], lift);
  profileTopRow_ = top;
  win::ShowWindow(profileUp_.Handle(), top > 0 ? win::SW_SHOW : win::SW_HIDE);
  win::ShowWindow(profileDown_.Handle(), top + kProfileRows < count ? win::SW_SHOW : win::SW_HIDE);
}

void CDlgMenu::Notify(win::WParam code, win::LParam argument) {
  // Nothing is sent when the main window or the message is unset; SendMessage returns only after
  // the main window has handled it.
  if (config_.mainWindow && config_.message) win::SendMessage(config_.mainWindow, config_.message, code, argument);
}
