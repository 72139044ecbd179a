#pragma once

#include "companions/about_dlg.h"

// The converter's About box: its picture cut to its outline and dragged by
// its body, the title in black, the OK and close pictures of its skin; the
// close button cancels.
AboutLook ConverterAboutLook();
