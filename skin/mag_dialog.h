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

  bool Attached() const { return attached_; }
  int DockSide() const { return side_; }
  int Offset() const { return offset_; }
  CMagDialog* Host() const { return host_; }
  const std::vector<Companion>& Companions() const { return companions_; }
  int TemplateId() const { return template_id_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void OnMoving(const win::Rect& proposed);
  void OnWindowPosChanging(void* windowPos);
  void OnMove();
  void OnShowWindow(bool shown);

 private:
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
  // The dialog whose companion list holds this one, so that neither keeps a
  // pointer to the other past its destruction.
  CMagDialog* listed_by_ = nullptr;
};

}  // namespace skin
