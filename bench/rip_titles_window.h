#pragma once

#include "bench/rip_titles_options.h"

// rip-titles --window: the run through the ripper's real main window on the
// headless display. The disc is opened with the Open button (its chooser
// answered with the path), rows are checked with their check boxes, streams
// and ranges are set through the list's controls, and Start is a click on
// its button; the lines printed are the headless form's. With a shots
// folder, titles.png (the list built), play.png (the disc playing) and
// done.png (the end) are written there. Returns the process status.
// Call with the settings store and product values already set up.
int RunRipTitlesWindow(const RipTitlesOptions& options);
