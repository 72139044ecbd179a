#pragma once

#include <string>

#include "platform/win/windows/window.h"

// The device-change message by which a window hears that a disc arrived in
// (or left) an optical drive, with the number the programs know it by.
//
//   WM_DEVICECHANGE  wParam: DBT_DEVICEARRIVAL (a disc is in) or
//                    DBT_DEVICEREMOVECOMPLETE (the disc is out)
//                    lParam: the drive's unit number (DriveUnitOf);
//                    DeviceNodeOfUnit gives its device node back.
//
// A drive's unit number is fixed for the life of the process, so the message
// carries no memory of its own: a post to a window that has gone loses
// nothing. Any thread.

namespace devices {

inline constexpr win::MessageId WM_DEVICECHANGE = 0x0219;
inline constexpr win::WParam DBT_DEVICEARRIVAL = 0x8000;
inline constexpr win::WParam DBT_DEVICEREMOVECOMPLETE = 0x8004;

// The unit number of a device node, from 1; the same node always gives the
// same number. 0 for an empty node.
win::LParam DriveUnitOf(const std::string& deviceNode);
// The node of a unit number; empty for a number never handed out.
std::string DeviceNodeOfUnit(win::LParam unit);

// The node whose disc arrived, for a WM_DEVICECHANGE's parameters; empty
// for any other event or an unknown unit.
std::string ArrivedDeviceNode(win::WParam wParam, win::LParam lParam);

// Posts the message for a disc that arrived in or left `deviceNode`. The
// media watcher uses these; so may a test or a headless driver that has no
// drive. False when the window is gone.
bool PostMediaArrival(win::WindowHandle window, const std::string& deviceNode);
bool PostMediaRemoval(win::WindowHandle window, const std::string& deviceNode);

}  // namespace devices
