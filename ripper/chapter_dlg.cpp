/*
 * Fills the go-to-list dialog with the core's chapter count and current chapter; without a core
 * both are 0, and the chapter is 0 while InMenu() holds.
 */
#include "ripper/chapter_dlg.h"

#include "ripper/dvd_mpc_core.h"

CChapterDlg::CChapterDlg(const CDvdMpcCore* core)
    : CGoToListDlg("Play at chapter:", "chapter:", kComboId, "CHAPTER", core ? core->ChapterCount() : 0,
                   core && !core->InMenu() ? core->CurrentChapter() : 0) {}
