#pragma once

#include "platform/win/windows/window.h"

class CDvdMpcCore;

// The popup menu's "Title...", "Chapter..." and "Time..." commands: each runs
// its chooser modally over `owner` and, unless it was cancelled, passes the
// choice to the navigation core. The chapter chooser is not offered for a
// title of a single chapter. True when the core was asked to go somewhere.
// UI thread.

bool GoToTitle(CDvdMpcCore& core, win::WindowHandle owner);
bool GoToChapter(CDvdMpcCore& core, win::WindowHandle owner);
bool GoToTime(CDvdMpcCore& core, win::WindowHandle owner);
// Whether the chapter chooser is offered now.
bool ChapterChooserOffered(const CDvdMpcCore& core);
