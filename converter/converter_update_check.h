#pragma once

#include <memory>

#include "companions/update_check.h"

// The converter's update check as its main window starts it: its product
// name as the key, the version in use from the settings, and the maker's
// site in use (empty: no check). Read once start-up has set them.
UpdateCheckRequest ConverterUpdateCheckRequest();

// Starts the check on its worker; null when the site setting is empty.
// The download page opens through `openPage`. UI thread.
std::unique_ptr<UpdateChecker> StartConverterUpdateCheck(UpdateChecker::OpenPageFn openPage);
