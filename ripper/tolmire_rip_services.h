#pragma once

#include "platform/outside/outside_libraries.h"
#include "ripper/rip_dialog_logic.h"

// The rip logic's services as the program wires them: DVD graphs and frame
// delivery from tolmire, the three writer libraries, the disc's volume
// label from libdvdread, real waits. `writers` and `messages` must outlive
// whatever is built on the result.
RipDialogServices TolmireRipServices(outside::OutsideLibraries& writers, DvdMessagePort& messages);
