/*
 * Feeds the list dialog the core's title count and, outside a menu, its current title.
 */
#include "ripper/title_dlg.h"

#include "ripper/dvd_mpc_core.h"

CTitleDlg::CTitleDlg(const CDvdMpcCore* core)
    : CGoToListDlg("Play DVD Title:", "Title:", kComboId, "TITLE", core ? core->TitleCount() : 0,
                   core && !core->InMenu() ? core->CurrentTitle() : 0) {}
