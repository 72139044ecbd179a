/*
 * Runs the title, chapter and time choosers modally over `owner` and hands the choice to the
 * navigation core. A cancelled dialog, or a title or chapter below 1, asks nothing of the core and
 * gives false.
 */
#include "ripper/go_to_commands.h"

#include "platform/app/control_messages.h"
#include "ripper/chapter_dlg.h"
#include "ripper/dvd_mpc_core.h"
#include "ripper/time_dlg.h"
#include "ripper/title_dlg.h"

bool GoToTitle(CDvdMpcCore& core, win::WindowHandle owner) {
  CTitleDlg dialog(&core);
  if (dialog.DoModal(owner) != app::IDOK || dialog.Chosen() < 1) return false;
  return core.PlayTitle(dialog.Chosen(), 1);
}

// Offered only for a title of two or more chapters; GoToChapter checks this again before opening.
bool ChapterChooserOffered(const CDvdMpcCore& core) { return core.ChapterCount() > 1; }

bool GoToChapter(CDvdMpcCore& core, win::WindowHandle owner) {
  if (!ChapterChooserOffered(core)) return false;
  CChapterDlg dialog(&core);
  if (dialog.DoModal(owner) != app::IDOK || dialog.Chosen() < 1) return false;
  return core.PlayChapter(dialog.Chosen());
}

bool GoToTime(CDvdMpcCore& core, win::WindowHandle owner) {
  CTimeDlg dialog(&core);
  if (dialog.DoModal(owner) != app::IDOK) return false;
  return core.PlayAtTime(dialog.Chosen());
}
