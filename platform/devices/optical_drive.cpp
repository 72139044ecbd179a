/*
 * Orders device nodes naturally, comparing runs of digits by value, and finds a drive by its node
 * or by any of its links. SortDrives applies the order with a stable sort.
 */
#include "platform/devices/optical_drive.h"

#include <algorithm>
#include <cctype>

namespace devices {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool DriveNodeLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Both sides are at a digit, so whole runs are compared as numbers: once leading zeros are
    // dropped the shorter run is smaller, and equal lengths compare as text. For "sr2" and "sr10"
    // the runs "2" and "10" have lengths 1 and 2, so sr2 comes first.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // Leading zeros do not make a number bigger.
      std::size_t startA = i;
      std::size_t startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      const std::size_t lengthA = endA - startA;
      const std::size_t lengthB = endB - startB;
      if (lengthA != lengthB) return lengthA < lengthB;
      const int order = a.compare(startA, lengthA, b, startB, lengthB);
      if (order != 0) return order < 0;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // One name ran out first; the one with less left is smaller, so "sr" precedes "sr0".
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;  // equal as numbers ("sr01" and "sr1"): any fixed order
}

void SortDrives(std::vector<OpticalDrive>& drives) {
  std::stable_sort(drives.begin(), drives.end(), [](const OpticalDrive& a, const OpticalDrive& b) {
    return DriveNodeLess(a.deviceNode, b.deviceNode);
  });
}

const OpticalDrive* FindDrive(const std::vector<OpticalDrive>& drives, const std::string& node) {
  if (node.empty()) return nullptr;
  for (const OpticalDrive& drive : drives) {
    if (drive.deviceNode == node) return &drive;
    if (std::find(drive.links.begin(), drive.links.end(), node) != drive.links.end()) return &drive;
  }
  return nullptr;
}

}  // namespace devices
