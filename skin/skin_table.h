#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"
#include "platform/win/windows/window.h"

// The process-wide skin record: the bitmaps and colours the skinned
// controls draw with. A program fills it once at start-up, before it makes
// any control (controls copy what they use when they are constructed), and
// releases it at exit.

namespace skin {

using SharedBitmap = std::shared_ptr<const win::Bitmap>;

// Sets a layered window's opacity; null where the display cannot fade
// windows, and then drop-down lists show at once, fully opaque.
using LayeredWindowEntry = bool (*)(win::WindowHandle, win::COLORREF, std::uint8_t, unsigned);

struct SkinTable {
  LayeredWindowEntry layeredWindowEntry = nullptr;

  win::COLORREF comboLightColor = 0;
  win::COLORREF comboDarkColor = 0;
  SharedBitmap comboFace;
  SharedBitmap comboList;
  SharedBitmap comboButton;
  SharedBitmap comboPopup;
  SharedBitmap comboHotItem;
  SharedBitmap comboScroll;

  SharedBitmap editFace;
  SharedBitmap editSelection;
  win::COLORREF editTextColor = 0;
  win::COLORREF editDisabledTextColor = 0;
  win::COLORREF editCaretColor = 0;

  SharedBitmap progressBack;
  SharedBitmap progressFill;

  // Painted by the programs' own dialog background painters.
  SharedBitmap dialogBand;
  SharedBitmap dialogBody;
};

// Bitmap resource numbers of each role; 0 leaves the role empty. Each
// program keeps its own numbers with its skin and passes them in.
struct SkinNumbers {
  int comboFace = 0;
  int comboList = 0;
  int comboButton = 0;
  int comboPopup = 0;
  int comboHotItem = 0;
  int comboScroll = 0;
  int editFace = 0;
  int editSelection = 0;
  int progressBack = 0;
  int progressFill = 0;
  int dialogBand = 0;
  int dialogBody = 0;
};

// The colours the controls draw beside the pictures, also the program's.
struct SkinColors {
  win::COLORREF comboLight = 0;
  win::COLORREF comboDark = 0;
  win::COLORREF editText = 0;
  win::COLORREF editDisabledText = 0;
  win::COLORREF editCaret = 0;
};

// The record the controls read.
SkinTable& TheSkinTable();

// Fills the record from the numbered bitmaps of the current skin folder
// (win::SetSkinFolder), the given colours and the layer's fade entry.
// False when a numbered bitmap is missing; the others are filled.
bool FillSkinTable(const SkinNumbers& numbers, const SkinColors& colors);
// Lets the bitmaps go (controls that copied them keep theirs).
void ReleaseSkinTable();

// An empty bitmap stands in for a missing one, so drawing code need not
// test for null.
const win::Bitmap& BitmapOrEmpty(const SharedBitmap& bitmap);

}  // namespace skin
