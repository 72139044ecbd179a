#pragma once

#include "platform/win/drawing/geometry.h"

// Where the converter's main window puts each control (client pixels of the
// 800 x 530 window), the controls' ids and the pictures they draw with. The
// window builds itself from these; its tests look for the controls at
// these places.

namespace mainwindow {

inline constexpr win::Size kWindow{800, 530};

// Control ids.
enum : int {
  kBrowseId = 1000,
  kStartId = 1017,
  kStopId = 1018,
  kAddId = 1019,
  kPreviewPictureId = 1021,
  kJobListId = 1025,
  kTrimSliderId = 1029,
  kSettingsId = 1032,
  kMediaOpenedId = 1033,
  kVideoBitRateId = 1036,
  kRemoveId = 1039,
  kOpenFolderId = 1041,
  kExitId = 1042,
  kMinimizeId = 1043,
  kShutDownId = 1046,
  kTrimTextId = 1055,
  kTitleId = 1067,
  kOutputFolderId = 1081,
  kClearId = 1082,
  kHelpId = 1087,
  kAboutId = 1088,
  kPickerButtonId = 1110,
  kPlayId = 1117,
  kPauseId = 1119,
  kStopPreviewId = 1120,
  kPreviewFadeId = 1121,
  kVideoSizeId = 1122,
  kAudioBitRateId = 1123,
  kChannelsId = 1124,
  kListFadeId = 1125,
};

// Places (x, y, width, height).
inline constexpr win::Rect kJobList = win::Rect::FromSize(19, 121, 558, 322);
inline constexpr win::Rect kListFade = win::Rect::FromSize(19, 121, 558, 322);
inline constexpr win::Rect kTitle = win::Rect::FromSize(154, 10, 491, 18);
inline constexpr win::Rect kOutputFolder = win::Rect::FromSize(106, 478, 294, 18);
inline constexpr win::Rect kAdd = win::Rect::FromSize(35, 78, 143, 32);
inline constexpr win::Rect kRemove = win::Rect::FromSize(188, 78, 143, 32);
inline constexpr win::Rect kClear = win::Rect::FromSize(324, 78, 75, 32);
inline constexpr win::Rect kStart = win::Rect::FromSize(458, 78, 100, 32);
inline constexpr win::Rect kStop = win::Rect::FromSize(458, 78, 100, 32);
inline constexpr win::Rect kExit = win::Rect::FromSize(755, 1, 39, 17);
inline constexpr win::Rect kMinimize = win::Rect::FromSize(724, 1, 31, 17);
inline constexpr win::Rect kAbout = win::Rect::FromSize(712, 44, 27, 24);
inline constexpr win::Rect kHelp = win::Rect::FromSize(752, 44, 27, 24);
inline constexpr win::Rect kPreviewPicture = win::Rect::FromSize(593, 89, 180, 131);
inline constexpr win::Rect kPreviewFade = win::Rect::FromSize(593, 89, 180, 131);
inline constexpr win::Rect kTrimSlider = win::Rect::FromSize(592, 230, 178, 14);
inline constexpr win::Rect kTrimText = win::Rect::FromSize(614, 250, 128, 18);
inline constexpr win::Rect kPlay = win::Rect::FromSize(593, 272, 27, 25);
inline constexpr win::Rect kPause = win::Rect::FromSize(630, 272, 27, 25);
inline constexpr win::Rect kStopPreview = win::Rect::FromSize(667, 272, 27, 25);
// Combo boxes: the face is 20 high; the bottom is the dropped list's reach.
inline constexpr int kComboReach = 120;
inline constexpr win::Rect kVideoSize = win::Rect::FromSize(638, 336, 130, kComboReach);
inline constexpr win::Rect kVideoBitRate = win::Rect::FromSize(638, 382, 130, kComboReach);
inline constexpr win::Rect kAudioBitRate = win::Rect::FromSize(638, 425, 130, kComboReach);
inline constexpr win::Rect kChannels = win::Rect::FromSize(638, 469, 130, kComboReach);
inline constexpr win::Rect kPickerButton = win::Rect::FromSize(105, 452, 387, 22);
inline constexpr win::Rect kSettings = win::Rect::FromSize(494, 452, 70, 22);
inline constexpr win::Rect kBrowse = win::Rect::FromSize(423, 476, 70, 22);
inline constexpr win::Rect kOpenFolder = win::Rect::FromSize(494, 476, 70, 22);
// Below the output row, wholly inside the window's outline so all of it
// takes clicks (on the very bottom edge only its top rows would).
inline constexpr win::Rect kShutDown = win::Rect::FromSize(15, 508, 16, 16);
inline constexpr const char* kShutDownTip = "Power off the computer when the queue is done";
// The profile picker opens above its button, left edges equal.
inline constexpr win::Size kPicker{463, 339};

// Pictures: bitmaps unless named icons.
inline constexpr int kBackgroundBitmap = 129;
inline constexpr int kPreviewPlaceholderBitmap = 132;
inline constexpr int kListPlaceholderBitmap = 348;
inline constexpr int kAppIcon = 106;
inline constexpr int kShutDownCheckedIcon = 229;
inline constexpr int kShutDownUncheckedIcon = 228;
inline constexpr int kTrimTrackBitmap = 212;
inline constexpr int kTrimLeftHandleBitmap = 213;
inline constexpr int kTrimRightHandleBitmap = 214;
inline constexpr int kTrimSpanBitmap = 215;
inline constexpr int kListHeaderBitmap = 419;
inline constexpr int kListChecksBitmap = 420;
inline constexpr int kListProgressBitmap = 421;
inline constexpr unsigned kFadeStepMs = 100;

// Image buttons: the picture shown with the mouse over it, and otherwise.
struct ImageButtonPlace {
  int id;
  win::Rect rect;
  int hoverBitmap;
  int normalBitmap;
  const char* tip;
};
inline constexpr ImageButtonPlace kImageButtons[] = {
    {kAddId, kAdd, 347, 353, "Add batch Blu-ray DVD files"},
    {kRemoveId, kRemove, 358, 357, "Remove the oppointed files"},
    {kClearId, kClear, 356, 355, "Clear all the Video files"},
    {kStartId, kStart, 360, 359, "Start Ripper"},
    {kStopId, kStop, 354, 361, "Stop Ripper"},
    {kAboutId, kAbout, 390, 389, "About"},
    {kHelpId, kHelp, 386, 393, "Help"},
    {kPlayId, kPlay, 375, 374, ""},
    {kPauseId, kPause, 373, 372, ""},
    {kStopPreviewId, kStopPreview, 371, 376, ""},
};

// Skin buttons: normal, pressed, hover and mask pictures (0: none).
struct SkinButtonPlace {
  int id;
  win::Rect rect;
  int normalBitmap;
  int pressedBitmap;
  int hoverBitmap;
  int maskBitmap;
  const char* caption;
  const char* tip;
};
inline constexpr SkinButtonPlace kSkinButtons[] = {
    {kExitId, kExit, 417, 418, 418, 0, "", "Exit program"},
    {kMinimizeId, kMinimize, 344, 345, 345, 0, "", "Minimize"},
    {kPickerButtonId, kPickerButton, 283, 282, 284, 0, "", ""},
    {kSettingsId, kSettings, 366, 367, 367, 362, "      Setting", "Preview the Video Options and Audio Options"},
    {kBrowseId, kBrowse, 366, 367, 367, 362, "      Browse", "Choose the output directory"},
    {kOpenFolderId, kOpenFolder, 366, 367, 367, 362, "       Open", "Preview the output directory"},
};

}  // namespace mainwindow
