#pragma once

#include <cstdint>
#include <vector>

#include "platform/app/dialog.h"
#include "platform/win/drawing/geometry.h"
#include "skin/control_window.h"

// The dialog base of both programs' main windows and settings panels:
// companions stick to a side of their host. Dragging the host carries its
// attached companions along; a companion dragged by the user stays glued to
// its side, sliding along it, until it leaves a 50-px band around the
// host's edge; a free one that enters the band snaps on.
//
// Companions stay on the screen's work area, where a window manager would
// otherwise push them back over their host: a host dragged so far that an
// attached companion would leave the work area stops where both fit, and
// showing a companion first moves its host so that both fit there. A
// companion that cannot fit beside its host (a work area narrower than
// both) stands on the work area instead, over the host's body but never
// over its caption buttons.
//
// A framework dialog in all else: its layout, controls (skinned ones bound
// with BindControl), keys, message map and modal or modeless run are
// app::Dialog's; the parent given to the constructor is its owner. UI
// thread; the companions are owned by their creators and outlive nothing
// of the host's.

namespace skin {

class CMagDialog : public app::Dialog {
 public:
  enum Side : int { kNone = 0, kAnySide = 1, kLeft = 2, kRight = 4, kAbove = 8, kBelow = 16 };
  static constexpr int kBand = 50;

  struct Companion {
    CMagDialog* window = nullptr;
    bool attached = false;
    int side = kNone;
    int allowedSides = kAnySide;
    int offset = 0;
  };

  explicit CMagDialog(int templateId = 0, win::WindowHandle parent = 0);
  CMagDialog(app::DialogLayout layout, int templateId = 0, win::WindowHandle parent = 0);
  ~CMagDialog() override;

  void AddCompanion(CMagDialog* companion, bool attached, int side);
  void SetDockState(bool attached, int side, int allowedSides);
  void SetHost(int allowedSides, CMagDialog* host);
  // This dialog's caption buttons (window coordinates), which no companion
  // is put over; none by default.
  void SetCaptionButtons(const win::Rect& area) { caption_buttons_ = area; }

  bool Attached() const { return attached_; }
  int DockSide() const { return side_; }
  int Offset() const { return offset_; }
  CMagDialog* Host() const { return host_; }
  const std::vector<Companion>& Companions() const { return companions_; }
  int TemplateId() const { return template_id_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  // May hold the proposed rectangle back (see above).
  void OnMoving(win::Rect& proposed);
  void OnWindowPosChanging(void* windowPos);
  void OnMove();
  void OnShowWindow(bool shown);

  // Moves `host` (a top-level of this thread), where needed, so that it
  // and this dialog of `size` flush against its `side`, with the host's
  // other shown companions, lie on the work area (see above).
  void MakeRoomBeside(win::WindowHandle host, int side, win::Size size);
  // Stands this dialog against the right edge of `host`, `width` wide and
  // as tall as the host; where that leaves the work area, on it and off the
  // host's caption buttons (see above).
  void StandRightOf(win::WindowHandle host, int width);

 private:
  // A companion's side and size, for fitting its host.
  struct Beside {
    int side;
    win::Size size;
  };
  // The attached companions that show, but `except`.
  std::vector<Beside> ShownCompanions(const CMagDialog* except = nullptr) const;
  // `host` moved the least so that it and companions flush beside it lie on
  // the work area; where they cannot together, the host lies on it at the
  // edge away from them.
  static win::Rect FitOnWorkArea(win::Rect host, const std::vector<Beside>& companions);
  // A companion's place beside a host dialog whose window rectangle is
  // `host`, kept on the work area and off the host's caption buttons.
  static win::Rect KeptOnWorkArea(win::Rect place, const CMagDialog* hostDialog, const win::Rect& host);

  Companion* EntryFor(const CMagDialog* companion);
  void Dock(int side);
  void Undock();

  int template_id_;
  CMagDialog* host_ = nullptr;
  int allowed_sides_ = 0;
  int side_ = kNone;
  bool attached_ = false;
  bool moved_by_host_ = false;
  int offset_ = 0;
  std::vector<Companion> companions_;
  win::Rect caption_buttons_;
  // The dialog whose companion list holds this one, so that neither keeps a
  // pointer to the other past its destruction.
  CMagDialog* listed_by_ = nullptr;
};

}  // namespace skin
