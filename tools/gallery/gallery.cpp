// Every skinned control in one window: shown until closed on a real display,
// or written to a PNG with --png PATH.
//
//   skin-gallery [--png PATH] [--wait-mapped] [--report]
//
// The display is the environment's (VELK_DISPLAY, else sdl when DISPLAY is
// set). --wait-mapped, on a real display only, first waits for the X server
// to show the window and fails (exit 3) when it does not. --report writes
// "shown" to standard output once the window is up, and the combo box's
// selection and the edit's text when the window is closed, so that a script
// can drive the gallery and check what its input did.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win/drawing/device_context.h"
#include "platform/win/backend/display_backend.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/backend/sdl_backend.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "platform/app/option_tree.h"
#include "skin/alpha_ctrl.h"
#include "skin/button_caption.h"
#include "skin/mag_dialog.h"
#include "skin/option_tree_combo_item.h"
#include "skin/read_only_edit.h"
#include "skin/sk_combo_box.h"
#include "skin/sk_edit.h"
#include "skin/sk_group_box.h"
#include "skin/sk_icon.h"
#include "skin/sk_progress_ctrl.h"
#include "skin/sk_scroll_bar.h"
#include "skin/sk_static.h"
#include "ripper/ripper_skin.h"
#include "skin/skin_table.h"
#include "tools/gallery/gallery_layout.h"
#include "tools/gallery/map_check.h"

namespace {

using namespace win;

enum : int {
  kTitleId = 1,
  kGroupId,
  kStaticId,
  kIconId,
  kEditId,
  kReadOnlyId,
  kProgressId,
  kComboId,
  kFadeId,
  kOptionTreeId,
};

// A child painted by a function: the skinned button caption, which is
// drawing code, not a window.
class PaintedBox : public app::Wnd {
 public:
  explicit PaintedBox(std::function<void(DeviceContext&, const Rect&)> paint) : paint_(std::move(paint)) {}
  bool Create(WindowHandle parent, const Rect& rect) {
    return CreateEx("GalleryBox", "", WS_CHILD | WS_VISIBLE, 0, rect, parent);
  }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == WM_PAINT) {
      PaintScope scope(Handle());
      paint_(scope.Dc(), GetClientRect(Handle()));
      return 0;
    }
    return Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  std::function<void(DeviceContext&, const Rect&)> paint_;
};

void DrawSkinButton(DeviceContext& dc, const Rect& client, bool enabled) {
  const Bitmap face = LoadBitmapResource(263);
  if (!face.IsEmpty()) dc.DrawBitmap(face, {0, 0});
  skin::ButtonCaptionState state;
  state.enabled = enabled;
  skin::DrawButtonCaption(dc, enabled ? "Start" : "Stop", client, state);
}

app::DialogLayout GalleryLayout() {
  app::DialogLayout layout;
  layout.caption = "Skin gallery";
  layout.rect = Rect::FromSize(40, 40, gallery::kWindow.cx, gallery::kWindow.cy);
  layout.style = WS_POPUP | WS_VISIBLE;
  const std::uint32_t stop = WS_VISIBLE | WS_TABSTOP;
  layout.items = {
      {kTitleId, "Static", gallery::kTitle, WS_VISIBLE, "Skinned controls"},
      {kGroupId, "Button", gallery::kGroup, WS_VISIBLE, "Text and numbers"},
      {kStaticId, "Static", gallery::kStatic, WS_VISIBLE, "Title 1, chapter 3\nStart 00:00:00"},
      {kIconId, "Static", gallery::kIcon, WS_VISIBLE, ""},
      {kEditId, "Edit", gallery::kEdit, stop, ""},
      {kReadOnlyId, "Edit", gallery::kReadOnly, WS_VISIBLE | app::ES_READONLY, "00:12:30"},
      {kProgressId, "msctls_progress32", gallery::kProgress, WS_VISIBLE, ""},
      {kComboId, "ComboBox", gallery::kCombo, stop | app::CBS_DROPDOWNLIST, ""},
      {kFadeId, "Static", gallery::kFade, WS_VISIBLE, ""},
  };
  return layout;
}

// The gallery: a docking dialog of the skinned controls, laid out as the
// programs' dialogs are, over the small dialogs' skinned body.
class GalleryDialog : public skin::CMagDialog {
 public:
  GalleryDialog()
      : CMagDialog(GalleryLayout()),
        button_([](DeviceContext& dc, const Rect& client) { DrawSkinButton(dc, client, true); }),
        disabled_button_([](DeviceContext& dc, const Rect& client) { DrawSkinButton(dc, client, false); }) {
    BindControl(kTitleId, title_);
    BindControl(kGroupId, group_);
    BindControl(kStaticId, label_);
    BindControl(kIconId, icon_);
    BindControl(kEditId, edit);
    BindControl(kReadOnlyId, read_only_);
    BindControl(kProgressId, progress_);
    BindControl(kComboId, combo);
    BindControl(kFadeId, fade);
  }

  skin::SkEdit edit;
  skin::SkComboBox combo;
  skin::CAlphaCtrl fade;
  // Called when the window is closed, before it goes.
  std::function<void()> onClose;

 protected:
  bool OnInitDialog() override {
    const WindowHandle host = Handle();
    title_.SetTitleStyle(true);
    label_.SetBoldStyle(false);
    icon_.SetIcon(LoadIconResource(430));
    edit.SetText("125.50");
    read_only_.SetBackColor(RGB(40, 40, 40));
    read_only_.SetTextColor(RGB(120, 230, 120));
    progress_.SetRange(0, 100);
    progress_.SetPos(45);
    for (const char* item : {"MPEG-4 (Xvid)", "H.264 (AVC)", "Windows Media", "Flash Video", "MPEG-2"})
      combo.AddString(item);
    combo.SetCurSelAndRedraw(1);

    // A settings-panel row: the option tree kit with a skinned combo row.
    tree_.CreateTree(gallery::kOptionTree, host, kOptionTreeId);
    app::OptionTreeItem* audio = tree_.InsertGroup("Audio", "Audio options.");
    auto owned = std::make_unique<skin::COptionTreeItemComboBox>();
    owned->SetRowId(110);
    owned->SetLabel("Bit rate");
    auto* row = static_cast<skin::COptionTreeItemComboBox*>(tree_.InsertItem(std::move(owned), audio));
    tree_.ExpandAll();
    row->CreateEditor();
    row->AddString("192 kbps");
    row->SetCurSel(0);

    // Made at run time, as the drop-down list makes it.
    scroll_.SetColors(skin::ComboWindow::kScrollLight, skin::ComboWindow::kScrollDark);
    scroll_.SetBitmap(skin::TheSkinTable().comboScroll);
    scroll_.Create(gallery::kScrollBar.left, gallery::kScrollBar.top, gallery::kScrollBar.Width(),
                   gallery::kScrollBar.Height(), 1000, 300, host);
    scroll_.SetPos(300);

    button_.Create(host, gallery::kButton);
    disabled_button_.Create(host, gallery::kDisabledButton);
    return true;
  }
  // Closing the window (or Escape where no control keeps it) ends the
  // gallery.
  void OnCancel() override {
    if (onClose) onClose();
    DestroyWindow();
  }

  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == WM_ERASEBKGND) {
      auto* dc = reinterpret_cast<DeviceContext*>(wParam);
      const Bitmap& body = skin::BitmapOrEmpty(skin::TheSkinTable().dialogBody);
      const Rect client = GetClientRect(Handle());
      if (dc && !body.IsEmpty()) dc->StretchBlt(client, body, Rect{0, 0, body.Width(), body.Height()});
      else if (dc) dc->FillRect(client, RGB(236, 236, 236));
      return 1;
    }
    return CMagDialog::OnMessage(message, wParam, lParam);
  }

 private:
  skin::SkStatic title_;
  skin::SkGroupBox group_;
  skin::SkStatic label_;
  skin::SkIcon icon_;
  skin::CReadOnlyEdit read_only_;
  skin::SkProgressCtrl progress_;
  app::OptionTree tree_;
  skin::SkScrollBar scroll_;
  PaintedBox button_;
  PaintedBox disabled_button_;
};

struct Options {
  std::optional<std::filesystem::path> png;
  bool waitMapped = false;
  bool report = false;
};

// The environment's display; an unusable one falls back to headless unless
// VELK_DISPLAY=sdl asked for it.
bool OpenDisplay() {
  const char* asked = std::getenv("VELK_DISPLAY");
  const DisplayKind kind = ChooseDisplayKind(asked, std::getenv("DISPLAY"));
  std::string error;
  if (InitDisplay(kind, error)) return true;
  if (asked && std::strcmp(asked, "sdl") == 0) {
    std::fprintf(stderr, "gallery: VELK_DISPLAY=sdl: %s\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "gallery: %s; drawing off screen\n", error.c_str());
  return InitDisplay(DisplayKind::kHeadless, error);
}

int Run(const Options& options) {
  if (!OpenDisplay()) return 1;
  auto* sdl = dynamic_cast<SdlBackend*>(&Display());
  if (!sdl && (!options.png || options.waitMapped)) {
    std::fprintf(stderr, options.waitMapped ? "gallery: --wait-mapped needs a real display\n"
                                            : "gallery: no display to show the window on; use --png PATH\n");
    return 2;
  }
  SetSkinFolder(VELK_SKIN_DIR);
  if (!skin::FillSkinTable(ripper::kRipperSkinNumbers, ripper::kRipperSkinColors)) std::fprintf(stderr, "gallery: some skin bitmaps are missing\n");

  GalleryDialog window;
  if (!window.CreateModeless()) return 1;
  const WindowHandle host = window.Handle();
  skin::SkEdit& edit = window.edit;
  skin::SkComboBox& combo = window.combo;
  skin::CAlphaCtrl& fade = window.fade;

  MessageLoop& loop = MessageLoop::ForCurrentThread();
  if (fade.SetBitmap(223, 0)) loop.RunUntil([&fade] { return fade.Done(); });

  // The edit with part of its number selected and the combo's list open,
  // its second item highlighted, as a user would leave them.
  SetFocus(edit.Handle());
  RouteKey(VK_SHIFT, true);
  for (int i = 0; i < 3; ++i) {
    RouteKey(VK_RIGHT, true);
    RouteKey(VK_RIGHT, false);
  }
  RouteKey(VK_SHIFT, false);
  combo.ShowDropDown(true);
  combo.List().HandleKey(VK_DOWN);
  combo.List().HandleKey(VK_DOWN);
  loop.RunUntil([&combo] { return combo.List().Alpha() == 255; });
  loop.PumpWaiting();

  if (options.waitMapped &&
      !gallery::WaitUntilViewable(sdl->X11WindowOf(host), [&loop] { loop.PumpWaiting(); })) {
    std::fprintf(stderr, "gallery: the window was not mapped\n");
    return 3;
  }
  if (options.report) {
    window.onClose = [&combo, &edit] {
      const std::string text = edit.GetText();
      std::printf("combo: %d\nedit: %s\n", combo.GetCurSel(), text.c_str());
      std::fflush(stdout);
    };
    std::printf("shown\n");
    std::fflush(stdout);
  }
  if (!options.png) {
    loop.RunUntil([host] { return !IsWindow(host); });
    return 0;
  }

  // The list is a window of its own: laid over the picture where it shows.
  Bitmap picture = CaptureWindow(host);
  if (picture.IsEmpty()) return 1;
  const Bitmap list = CaptureWindow(combo.List().Handle());
  if (!list.IsEmpty()) {
    DeviceContext dc(picture);
    const Rect listRect = GetWindowRect(combo.List().Handle());
    const Point at = ScreenToClient(host, listRect.TopLeft());
    dc.BitBlt(Rect::FromSize(at.x, at.y, list.Width(), list.Height()), list, {0, 0});
  }
  if (!picture.SavePng(*options.png)) {
    std::fprintf(stderr, "gallery: cannot write %s\n", options.png->string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--png" && i + 1 < argc) {
      options.png = argv[++i];
    } else if (arg == "--wait-mapped") {
      options.waitMapped = true;
    } else if (arg == "--report") {
      options.report = true;
    } else {
      std::fprintf(stderr, "usage: %s [--png OUTPUT.png] [--wait-mapped] [--report]\n", argv[0]);
      return 2;
    }
  }
  return Run(options);
}
