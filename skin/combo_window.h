#pragma once

#include <memory>
#include <vector>

#include "platform/app/wnd.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/drawing/geometry.h"
#include "skin/sk_scroll_bar.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// The skinned combo box's own drop-down list: a popup owned by the combo
// that fades in, highlights the item under the mouse and scrolls with an
// SkScrollBar. It reads the items from its owner and reports a pick to it
// (SkComboBox::SelectAndNotify). The owner hands over its look each time
// the list opens. UI thread.

namespace skin {

class SkComboBox;

inline constexpr char kComboWindowClass[] = "SkComboWindowClass";

class ComboWindow : public app::Wnd {
 public:
  static constexpr win::COLORREF kHotTextColor = 0xFFFFFF;
  static constexpr win::COLORREF kTextColor = 0x000000;
  static constexpr win::COLORREF kScrollLight = 0x938681;
  static constexpr win::COLORREF kScrollDark = 0x646464;
  static constexpr std::uint8_t kFadeCeiling = 255;

  ComboWindow();
  ~ComboWindow() override;

  // What the owner hands over each time the list opens.
  struct Look {
    win::Font font;
    SharedBitmap popup;
    SharedBitmap list;
    SharedBitmap hotItem;
    SharedBitmap scroll;
    LayeredWindowEntry layeredWindowEntry = nullptr;
  };
  void SetOwner(SkComboBox* owner, Look look);

  void MeasureItems(int minimumWidth, int& width, int& height);
  bool Open(int x, int y);
  void Close();
  void HandleKey(unsigned key);
  static bool RegisterWindowClass();

  bool IsOpen() const { return open_; }
  int HotItem() const { return hot_; }
  int ScrollOffset() const { return scroll_offset_; }
  bool ScrollBarNeeded() const { return scroll_bar_needed_; }
  int FittingItems() const { return fitting_; }
  int ItemHeight() const { return item_height_; }
  const std::vector<win::Rect>& ItemRects() const { return items_; }
  const SkScrollBar& ScrollBar() const { return scroll_bar_; }
  std::uint8_t Alpha() const { return alpha_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  void DrawBackground(win::DeviceContext& dc);
  void DrawColumn(win::DeviceContext& dc);
  void DrawColumnBuffered(win::DeviceContext& dc);
  void RepaintItem(int index);
  int ItemAt(win::Point p) const;
  void ScrollIntoView();
  void OnMouseMove(win::Point p);
  void OnPick(win::Point p);
  void OnFadeTimer();

  SkComboBox* owner_ = nullptr;
  Look look_;
  win::COLORREF light_ = 0;
  win::COLORREF dark_ = 0;
  bool open_ = false;
  int hot_ = -1;
  std::vector<win::Rect> items_;  // list coordinates
  int fitting_ = 0;
  int item_height_ = 0;
  int width_ = 0;
  int height_ = 0;
  int scroll_offset_ = 0;
  bool scroll_bar_needed_ = false;
  SkScrollBar scroll_bar_;
  int skip_moves_ = 0;
  std::uint8_t alpha_ = 255;
  bool fading_ = false;
};

}  // namespace skin
