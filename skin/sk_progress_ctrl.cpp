/*
 * Paints a progress bar from two skin bitmaps copied at construction: the background tiled over
 * the client area, then the fill bitmap repeated left to right up to FillLength.
 */
#include "skin/sk_progress_ctrl.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

SkProgressCtrl::SkProgressCtrl() : back_(TheSkinTable().progressBack), fill_(TheSkinTable().progressFill) {}

bool SkProgressCtrl::Create(const ControlSetup& setup) { return CreateControl(*this, app::kProgressClass, setup); }

void SkProgressCtrl::PreSubclassWindow() {
  // Visible and nothing else: no border, no extended style.
  const bool visible = (Style() & win::WS_VISIBLE) != 0;
  win::SetWindowStyle(Handle(), win::WS_CHILD | (visible ? win::WS_VISIBLE : 0u));
  win::SetWindowExStyle(Handle(), 0);
  if (!visible) win::ShowWindow(Handle(), win::SW_SHOWNA);
}

int SkProgressCtrl::FillLength(int width, int height) const {
  if (height <= 0) return 0;
  const int filled = FilledWidth(width);  // 0 for an empty range
  if (filled <= 0) return 0;
  // Rounds up to whole steps: filled 37 at height 8 gives 44 / 8 = 5 steps, so 40; filled 100
  // gives 104, past a width of 100.
  return (filled + height - 1) / height * height;
}

void SkProgressCtrl::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const win::Bitmap& back = BitmapOrEmpty(back_);
  const win::Bitmap& fill = BitmapOrEmpty(fill_);
  if (!back.IsEmpty()) dc.TileBitmap(client, back, {0, 0});
  const int reach = FillLength(client.Width(), client.Height());
  if (fill.IsEmpty() || reach <= 0) return;
  const int step = fill.Width();
  int x = 0;
  for (; x + step < reach; x += step) dc.BitBlt(win::Rect::FromSize(x, 0, step, fill.Height()), fill, {0, 0});
  // The last copy is cut to what remains: reach 40 with a 16-pixel fill draws at 0 and 16, then 8
  // pixels at 32.
  dc.BitBlt(win::Rect::FromSize(x, 0, reach - x, fill.Height()), fill, {0, 0});
}

}  // namespace skin
