#include "converter/setting_dlg.h"

#include "companions/option_panel_rows.h"
#include "companions/quick_combo_mirror.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "platform/win/windows/window_placement.h"

namespace {

constexpr int kCloseNormalBitmap = 346;
constexpr int kCloseHotBitmap = 343;
constexpr int kCloseMaskBitmap = 416;
constexpr int kAspectRow = kOptionPanelAspectRow;

using RowSpec = OptionPanelRow;
constexpr const auto& kVideoRows = kOptionPanelVideoRows;
constexpr const auto& kAudioRows = kOptionPanelAudioRows;

const RowSpec* SpecOfRow(int rowId) { return OptionPanelRowOf(rowId); }

// The bit rate combos list their values the other way round.
constexpr int ReversedBitRate(int choice) { return 4 - choice; }

// The main window's quick combos kept in step with the rows: video size,
// video bit rate, audio bit rate, channels.
constexpr QuickComboMirror kQuickCombos[] = {
    {101, 1122, nullptr}, {103, 1036, &ReversedBitRate}, {109, 1123, &ReversedBitRate}, {110, 1124, nullptr}};

constexpr DockedOptionPanel::Look kLook{.width = CSettingDlg::kWidth,
                                        .height = CSettingDlg::kHeight,
                                        .closeId = CSettingDlg::kCloseId,
                                        .closeRect = win::Rect::FromSize(238, 10, 16, 16),
                                        .backgroundBitmap = CSettingDlg::kBackgroundBitmap,
                                        .closeNormalBitmap = kCloseNormalBitmap,
                                        .closeHotBitmap = kCloseHotBitmap,
                                        .closeMaskBitmap = kCloseMaskBitmap};

}  // namespace

CSettingDlg::CSettingDlg(win::WindowHandle owner, Ports ports)
    : DockedOptionPanel(kLook, kTemplateId, owner), ports_(std::move(ports)) {}

CSettingDlg::~CSettingDlg() {
  rows_.fill(nullptr);
  DestroyWindow();
}

bool CSettingDlg::OnInitDialog() {
  LoadSkin();
  if (Background()) win::SetWindowRgn(Handle(), win::BitmapToRegion(Background()));
  DockBesideHost();
  const win::Rect client = ClientRect();
  tree_.CreateTree({25, 40, client.Width() - 15, client.Height() - 15}, Handle(), kTreeId);
  tree_.SetNotify(Handle());
  BuildOptionTree();
  return false;
}

void CSettingDlg::DockBesideHost() {
  const win::Rect here = win::GetWindowRect(Handle());
  win::MoveWindow(Handle(), here.left, here.top, kWidth, kHeight);
  if (!HostWindow() || !win::IsWindow(HostWindow())) return;
  StandRightOf(HostWindow(), kWidth);
}

const CONVERT_PARAM* CSettingDlg::ShownJob() const {
  // A running job keeps its record; the panel's changes live in the working copy.
  if (ports_.isJobRunning && ports_.isJobRunning()) return &CurrentJob;
  if (CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size()) return &JobList.At(CurrentJobIndex);
  return nullptr;
}

const std::vector<std::string>& CSettingDlg::OptionValues(int code) const {
  return ProfileOptionLists.ValuesOf(code);
}

int CSettingDlg::ShownSelection(int code) const {
  const CONVERT_PARAM* job = ShownJob();
  return job ? ProfileOptionIndexOfJob(*job, ProfileOptionLists, code) : ProfileOptionLists.SelectionOf(code);
}

void CSettingDlg::ApplyOptionChange(int rowId) {
  const RowSpec* spec = SpecOfRow(rowId);
  if (!spec) return;
  skin::COptionTreeItemComboBox* row = rows_[spec->code - 1];
  if (!row) return;
  const int selection = row->GetCurSel();
  if (selection < 0) return;
  // The job the panel edits: the current row of the list, when there is one.
  const bool haveJob = CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size();
  if (haveJob) CurrentJob = JobList.At(CurrentJobIndex);
  // The other options keep the job's own values, also in its summary text:
  // the lists applied are the job's choices with this one changed.
  ProfileOptionListsRecord choices = ProfileOptionLists;
  if (haveJob) {
    for (int code = 1; code <= kOptionCount; ++code) {
      const int own = ProfileOptionIndexOfJob(CurrentJob, ProfileOptionLists, code);
      if (own >= 0) choices.SelectionOf(code) = own;
    }
  }
  ProfileOptionLists.SelectionOf(spec->code) = selection;
  choices.SelectionOf(spec->code) = selection;
  ApplyProfileOptions(CurrentJob, choices, spec->code);
  MirrorToQuickCombo(kQuickCombos, rowId, selection, ports_.syncQuickCombo);
  // A running job keeps the record it started with.
  const bool running = ports_.isJobRunning && ports_.isJobRunning();
  if (haveJob && !running) JobList.At(CurrentJobIndex) = CurrentJob;
}

bool CSettingDlg::OnNotify(const app::NotifyHeader& header, win::LResult& result) {
  if (header.id != kTreeId || header.code != app::OT_NOTIFY_ITEMCHANGED) return false;
  const auto& notify = reinterpret_cast<const app::OptionTreeNotify&>(header);
  auto* row = dynamic_cast<skin::COptionTreeItemComboBox*>(notify.item);
  result = 0;
  if (!row) return true;
  if (row->RowId() == kAspectRow) {
    if (const char* info = OptionPanelAspectInfoFor(ProfileOptionLists.ValuesOf(kOptionAspect), row->GetCurSel())) {
      row->SetInfoText(info);
    }
  }
  ApplyOptionChange(row->RowId());
  return true;
}
