// The playback buttons, the DVD popup menu and the go-to choosers: each
// drives the navigation core, then the status texts and the Play and Pause
// place show at once what the disc does now (a chapter skip or a go-to on
// a paused disc sets it playing). They do nothing without a disc, and
// nothing while a title is ripped, so the rip's navigation is never
// disturbed.
#include "platform/win/windows/input_routing.h"
#include "ripper/go_to_commands.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"

using namespace ripwindow;

bool CmirrendalDlg::PlaybackIgnored(bool evenWhenFast) const {
  if (!logic_->Core() || logic_->Ripping()) return true;
  return evenWhenFast && logic_->Engine().fastForward.load() != 0;
}

void CmirrendalDlg::RefreshPlayback() {
  if (!logic_->Core()) return;
  logic_->OnStatusUpdate();
  logic_->ShowPlayOrPause();
}

void CmirrendalDlg::OnPlay() {
  if (PlaybackIgnored(true)) return;
  CDvdMpcCore* core = logic_->Core();
  const int row = logic_->State().currentRow.load();
  const int rowTitle = row >= 0 && row < logic_->RowCount() ? logic_->Row(row).dvdTitle : 0;
  if (core->CurrentTitle() != rowTitle) core->Stop();
  const int state = core->State();
  if (state == 1 || state == CDvdMpcCore::kStateStopped || state == 3 || core->Domain() != kDvdDomainTitle) {
    logic_->ReloadDvdSource(kReloadPlayRow);
  } else {
    core->Play();
    logic_->SetClockMode(DECODER_CONTROL::kModePlay);
  }
  RefreshPlayback();
}

void CmirrendalDlg::OnPause() {
  if (PlaybackIgnored(true)) return;
  logic_->Core()->Pause();
  RefreshPlayback();
}

void CmirrendalDlg::OnStop() {
  if (PlaybackIgnored(true)) return;
  logic_->Core()->Stop();
  // The row played is no longer playing.
  logic_->ResetPlayStatuses();
  RefreshPlayback();
}

void CmirrendalDlg::OnFastForward() {
  if (PlaybackIgnored(true)) return;
  logic_->Core()->FastForward();
  RefreshPlayback();
}

void CmirrendalDlg::OnFastBackward() {
  if (PlaybackIgnored(true)) return;
  logic_->Core()->FastBackward();
  RefreshPlayback();
}

void CmirrendalDlg::OnFrameStep() {
  if (PlaybackIgnored(true)) return;
  logic_->Core()->FrameStep();
  RefreshPlayback();
}

void CmirrendalDlg::OnPrevChapter() {
  if (PlaybackIgnored(false)) return;
  logic_->Core()->PrevChapter();
  RefreshPlayback();
}

void CmirrendalDlg::OnNextChapter() {
  if (PlaybackIgnored(false)) return;
  logic_->Core()->NextChapter();
  RefreshPlayback();
}

// The choosers run a nested loop: while one is open no disc may be opened
// (media arrival, the start disc), so the core they read stays.
void CmirrendalDlg::OnGoToTitle() {
  if (PlaybackIgnored(false) || DiscBusy()) return;
  ++choosers_open_;
  GoToTitle(*logic_->Core(), Handle());
  --choosers_open_;
  RefreshPlayback();
}

void CmirrendalDlg::OnGoToChapter() {
  if (PlaybackIgnored(false) || DiscBusy() || !ChapterChooserOffered(*logic_->Core())) return;
  ++choosers_open_;
  GoToChapter(*logic_->Core(), Handle());
  --choosers_open_;
  RefreshPlayback();
}

void CmirrendalDlg::OnGoToTime() {
  if (PlaybackIgnored(false) || DiscBusy()) return;
  ++choosers_open_;
  GoToTime(*logic_->Core(), Handle());
  --choosers_open_;
  RefreshPlayback();
}

void CmirrendalDlg::OnDvdMenuCommand(int id) {
  switch (id) {
    case kMenuPlayPause: OnPause(); return;
    case kMenuStop: OnStop(); return;
    case kMenuNextChapter: OnNextChapter(); return;
    case kMenuPrevChapter: OnPrevChapter(); return;
    case kMenuGoToTitle: OnGoToTitle(); return;
    case kMenuGoToChapter: OnGoToChapter(); return;
    case kMenuGoToTime: OnGoToTime(); return;
    default: break;
  }
  CDvdMpcCore* core = logic_->Core();
  if (!core) return;
  if (id >= kMenuTitleMenu && id <= kMenuChapterMenu) {
    if (logic_->Ripping()) return;
    switch (id) {
      // The disc's title menu is reached through its root menu, as the
      // root menu command does.
      case kMenuTitleMenu:
      case kMenuRootMenu: core->ShowRootMenu(); break;
      case kMenuSubtitleMenu: core->ShowSubpictureMenu(); break;
      case kMenuAudioMenu: core->ShowAudioMenu(); break;
      case kMenuAngleMenu: core->ShowAngleMenu(); break;
      case kMenuChapterMenu: core->ShowChapterMenu(); break;
      default: break;
    }
    // A menu shown on a paused disc plays.
    RefreshPlayback();
    return;
  }
  if (id == kMenuHideSubtitle) {
    core->ShowSubpicture(core->SubpictureOff());
  } else if (id >= kMenuFirstSubtitle && id <= kMenuLastSubtitle) {
    core->ShowSubpicture(true);
    core->SelectSubpicture(id - kMenuFirstSubtitle);
  } else if (id >= kMenuFirstAudio && id <= kMenuLastAudio) {
    core->SelectAudio(id - kMenuFirstAudio);
  }
}

namespace {

std::shared_ptr<app::Menu> StreamSubmenu(const std::vector<StreamMenuItem>& items) {
  auto menu = std::make_shared<app::Menu>();
  for (const StreamMenuItem& item : items) {
    if (item.separator) menu->AppendSeparator();
    else menu->Append(item.id, item.text, item.checked ? app::MF_CHECKED : app::MF_STRING);
  }
  return menu;
}

}  // namespace

void CmirrendalDlg::ShowDvdMenu(const StreamMenus& menus) {
  dvd_menu_.Clear();
  dvd_menu_.Append(kMenuPlayPause, "Play/Pause");
  dvd_menu_.Append(kMenuStop, "Stop");
  auto goTo = std::make_shared<app::Menu>();
  goTo->Append(kMenuGoToTitle, "Title...");
  goTo->Append(kMenuGoToChapter, "Chapter...");
  goTo->Append(kMenuGoToTime, "Time...");
  auto navigation = std::make_shared<app::Menu>();
  navigation->Append(kMenuNextChapter, "Next Chapter");
  navigation->Append(kMenuPrevChapter, "Previous Chapter");
  navigation->AppendSubmenu("Go to", goTo);
  navigation->AppendSeparator();
  navigation->Append(kMenuTitleMenu, "Title Menu");
  navigation->Append(kMenuRootMenu, "Root Menu");
  navigation->Append(kMenuSubtitleMenu, "Subtitle Menu");
  navigation->Append(kMenuAudioMenu, "Audio Menu");
  navigation->Append(kMenuAngleMenu, "Angle Menu");
  navigation->Append(kMenuChapterMenu, "Chapter Menu");
  dvd_menu_.AppendSubmenu("Navigation", navigation);
  dvd_menu_.AppendSubmenu("Audio Language", StreamSubmenu(menus.audio));
  dvd_menu_.AppendSubmenu("Subtitle Language", StreamSubmenu(menus.subtitles));

  const int picked = menu_pick_ ? menu_pick_(dvd_menu_)
                                : app::TrackPopupMenu(dvd_menu_, app::TPM_RETURNCMD | app::TPM_RIGHTBUTTON,
                                                      win::GetCursorPos(), Handle());
  if (picked > 0) OnDvdMenuCommand(picked);
}
