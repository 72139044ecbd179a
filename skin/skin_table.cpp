/*
 * Owns the single skin record and fills it: FillSkinTable copies the colours, sets the fade entry
 * and loads each numbered bitmap role through LoadRole; ReleaseSkinTable puts the record back to
 * its defaults.
 */
#include "skin/skin_table.h"

#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_placement.h"

namespace skin {

SkinTable& TheSkinTable() {
  // Built on first call and kept until exit.
  static SkinTable table;
  return table;
}

namespace {

// Loads one role; a role without a number stays empty without complaint.
bool LoadRole(int number, SharedBitmap& slot) {
  if (number == 0) {
    slot.reset();
    return true;
  }
  win::Bitmap bitmap = win::LoadBitmapResource(number);
  if (bitmap.IsEmpty()) {
    slot.reset();
    return false;
  }
  // Shared and const, so controls can hold the bitmap after the record lets it go.
  slot = std::make_shared<const win::Bitmap>(std::move(bitmap));
  return true;
}

}  // namespace

bool FillSkinTable(const SkinNumbers& numbers, const SkinColors& colors) {
  SkinTable& t = TheSkinTable();
  t.layeredWindowEntry = &win::SetLayeredWindowAttributes;
  t.comboLightColor = colors.comboLight;
  t.comboDarkColor = colors.comboDark;
  t.editTextColor = colors.editText;
  t.editDisabledTextColor = colors.editDisabledText;
  t.editCaretColor = colors.editCaret;
  bool ok = true;
  // &= runs every load even after one fails, where && would skip the rest.
  ok &= LoadRole(numbers.comboFace, t.comboFace);
  ok &= LoadRole(numbers.comboList, t.comboList);
  ok &= LoadRole(numbers.comboButton, t.comboButton);
  ok &= LoadRole(numbers.comboPopup, t.comboPopup);
  ok &= LoadRole(numbers.comboHotItem, t.comboHotItem);
  ok &= LoadRole(numbers.comboScroll, t.comboScroll);
  ok &= LoadRole(numbers.editFace, t.editFace);
  ok &= LoadRole(numbers.editSelection, t.editSelection);
  ok &= LoadRole(numbers.progressBack, t.progressBack);
  ok &= LoadRole(numbers.progressFill, t.progressFill);
  ok &= LoadRole(numbers.dialogBand, t.dialogBand);
  ok &= LoadRole(numbers.dialogBody, t.dialogBody);
  return ok;
}

// Assigning a fresh record drops its bitmap references and nulls the fade entry.
void ReleaseSkinTable() { TheSkinTable() = SkinTable{}; }

const win::Bitmap& BitmapOrEmpty(const SharedBitmap& bitmap) {
  // One static empty bitmap, so the returned reference stays valid until exit.
  static const win::Bitmap empty;
  return bitmap ? *bitmap : empty;
}

}  // namespace skin
