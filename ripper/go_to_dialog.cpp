/*
 * Builds the shared Go to layout: the heading static at (5, 5), 200 by 15, comes first, and the
 * caller's items follow it. Everything is centred in a kWidth by kHeight box, with the two button
 * positions given to the base layout.
 */
#include "ripper/go_to_dialog.h"

namespace {

app::DialogLayout ChooserLayout(const std::string& heading, std::vector<app::DialogItem> items) {
  std::vector<app::DialogItem> all = {
      {CGoToDialog::kHeadingId, "Static", win::Rect::FromSize(5, 5, 200, 15), win::WS_VISIBLE, heading}};
  for (app::DialogItem& item : items) all.push_back(std::move(item));
  return CSkinnedSmallDialog::CentredLayout(heading, CGoToDialog::kWidth, CGoToDialog::kHeight, std::move(all),
                                            {65, 80}, {185, 80});
}

}  // namespace

CGoToDialog::CGoToDialog(std::string heading, std::vector<app::DialogItem> items)
    : CSkinnedSmallDialog(ChooserLayout(heading, std::move(items))) {
  BindControl(kHeadingId, heading_);
}

bool CGoToDialog::OnInitDialog() {
  // The menu that opens it may stand anywhere over the window.
  CenterWindow();
  return true;
}

// Empty until the heading control has been created.
std::string CGoToDialog::HeadingText() const { return heading_.IsCreated() ? heading_.Text() : std::string(); }
