/*
 * Maps device nodes to unit numbers from 1, kept in a process-wide table under one mutex, and
 * posts WM_DEVICECHANGE messages carrying such a number in lParam. The receiver turns the number
 * back into the node with DeviceNodeOfUnit or ArrivedDeviceNode. A node's number is its index in
 * the table plus one.
 */
#include "platform/devices/device_change.h"

#include <mutex>
#include <vector>

namespace devices {
namespace {

// Drives are few; the table only grows, by one entry per node ever seen.
std::mutex units_mutex;
std::vector<std::string> unit_nodes;

}  // namespace

win::LParam DriveUnitOf(const std::string& deviceNode) {
  if (deviceNode.empty()) return 0;
  std::lock_guard lock(units_mutex);
  for (std::size_t i = 0; i < unit_nodes.size(); ++i) {
    // A node already seen keeps its number: with "/dev/sr0" at index 0, it gets 1 every time.
    if (unit_nodes[i] == deviceNode) return static_cast<win::LParam>(i + 1);
  }
  unit_nodes.push_back(deviceNode);
  return static_cast<win::LParam>(unit_nodes.size());
}

std::string DeviceNodeOfUnit(win::LParam unit) {
  std::lock_guard lock(units_mutex);
  // Zero, negative and never-issued numbers give an empty node.
  if (unit < 1 || static_cast<std::size_t>(unit) > unit_nodes.size()) return {};
  return unit_nodes[static_cast<std::size_t>(unit) - 1];
}

std::string ArrivedDeviceNode(win::WParam wParam, win::LParam lParam) {
  if (wParam != DBT_DEVICEARRIVAL) return {};
  return DeviceNodeOfUnit(lParam);
}

bool PostMediaArrival(win::WindowHandle window, const std::string& deviceNode) {
  if (deviceNode.empty()) return false;
  return win::PostMessage(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, DriveUnitOf(deviceNode));
}

bool PostMediaRemoval(win::WindowHandle window, const std::string& deviceNode) {
  if (deviceNode.empty()) return false;
  return win::PostMessage(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, DriveUnitOf(deviceNode));
}

}  // namespace devices
