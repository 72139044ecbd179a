#pragma once

#include "platform/win/drawing/geometry.h"

// Where the ripper's main window puts each control (client pixels of the
// 780 x 580 window), the controls' ids, their pictures and tool tips. The
// window builds itself from these; its tests and the rip-titles driver find
// the controls by these ids and places.

namespace ripwindow {

inline constexpr win::Size kWindow{780, 580};
// The band at the top by which the window is dragged.
inline constexpr int kDragBand = 50;

enum : int {
  kBrowseId = 1000,
  kOpenSourceId = 1001,
  kPauseId = 1002,
  kStopId = 1003,
  kFastForwardId = 1006,
  kFrameStepId = 1007,
  kStartRipId = 1017,
  kStopRipId = 1018,
  kVideoHostId = 1020,
  kOutputFolderId = 1022,
  kPrevChapterId = 1023,
  kNextChapterId = 1024,
  kFastBackwardId = 1025,
  kPlayId = 1026,
  kPositionTextId = 1032,
  kStateTextId = 1040,
  kRangeTextId = 1048,
  kFinishedTextId = 1049,
  kCloseId = 1080,
  kStartHoursId = 1100,
  kStartMinutesId = 1101,
  kStartSecondsId = 1102,
  kEndHoursId = 1106,
  kEndMinutesId = 1107,
  kEndSecondsId = 1108,
  kMinimizeId = 1116,
  kSettingsId = 1159,
  kPickerButtonId = 1187,
  kPreviewFadeId = 1189,
  kSaveAsTextId = 1190,
  kTitleListId = 1212,
  kAudioComboId = 1213,
  kSubtitleComboId = 1214,
  kRangeSliderId = 1215,
  kOpenFolderId = 1216,
  kVideoSizeId = 1217,
  kVideoQualityId = 1218,
  kAudioQualityId = 1219,
  kChannelsId = 1220,
  kRemoveId = 1221,
  kClearId = 1222,
  kPauseRipId = 1223,
  kHelpId = 1229,
  kAboutId = 1230,
  kStartupFadeId = 1232,
  kCaptionId = 1236,
};

// The DVD popup menu's commands.
enum : int {
  kMenuStop = 32773,
  kMenuNextChapter = 32774,
  kMenuPrevChapter = 32775,
  kMenuTitleMenu = 32777,
  kMenuRootMenu = 32778,
  kMenuSubtitleMenu = 32779,
  kMenuAudioMenu = 32780,
  kMenuAngleMenu = 32781,
  kMenuChapterMenu = 32782,
  kMenuPlayPause = 32783,
  kMenuGoToTitle = 32786,
  kMenuGoToChapter = 32787,
  kMenuGoToTime = 32788,
  kMenuHideSubtitle = 32789,
  kMenuNoSubtitle = 32800,
  kMenuFirstSubtitle = 32801,
  kMenuLastSubtitle = 32832,
  kMenuNoAudio = 32900,
  kMenuFirstAudio = 32901,
  kMenuLastAudio = 32908,
};

inline constexpr win::Rect kCaption = win::Rect::FromSize(40, 7, 380, 18);
inline constexpr win::Rect kAudioCombo = win::Rect::FromSize(80, 44, 178, 20);
inline constexpr win::Rect kSubtitleCombo = win::Rect::FromSize(357, 44, 178, 20);
inline constexpr win::Rect kVideoHost = win::Rect::FromSize(14, 78, 550, 322);
inline constexpr win::Rect kStartupFade = win::Rect::FromSize(14, 78, 550, 322);
inline constexpr win::Rect kTitleList = win::Rect::FromSize(14, 75, 550, 325);
inline constexpr win::Rect kPreviewFade = win::Rect::FromSize(585, 301, 180, 133);
inline constexpr win::Rect kVideoSize = win::Rect::FromSize(630, 103, 100, 20);
inline constexpr win::Rect kVideoQuality = win::Rect::FromSize(630, 154, 100, 20);
inline constexpr win::Rect kAudioQuality = win::Rect::FromSize(630, 206, 100, 20);
inline constexpr win::Rect kChannels = win::Rect::FromSize(630, 253, 100, 20);
inline constexpr win::Rect kRangeSlider = win::Rect::FromSize(587, 442, 178, 14);
inline constexpr win::Rect kOutputFolder = win::Rect::FromSize(115, 497, 282, 22);
inline constexpr win::Rect kSaveAsText = win::Rect::FromSize(25, 528, 700, 15);
inline constexpr win::Rect kPositionText = win::Rect::FromSize(25, 555, 160, 15);
inline constexpr win::Rect kStateText = win::Rect::FromSize(190, 555, 140, 15);
inline constexpr win::Rect kRangeText = win::Rect::FromSize(270, 555, 160, 15);
inline constexpr win::Rect kFinishedText = win::Rect::FromSize(440, 555, 140, 15);
// Combo faces are 20 high; the drop-down reaches this far below.
inline constexpr int kComboReach = 120;

// The six time edits: start hours, minutes, seconds, end hours, minutes, seconds.
struct TimeEditPlace {
  int id;
  int x;
};
inline constexpr TimeEditPlace kTimeEdits[] = {
    {kStartHoursId, 619}, {kStartMinutesId, 638}, {kStartSecondsId, 657},
    {kEndHoursId, 686},   {kEndMinutesId, 704},   {kEndSecondsId, 723},
};
inline constexpr int kTimeEditTop = 460;
inline constexpr win::Size kTimeEdit{16, 14};
inline constexpr win::COLORREF kTimeEditBack = 0x595352;

// Pictures.
inline constexpr int kStartupPictureBitmap = 422;
inline constexpr int kPreviewPictureBitmap = 223;
inline constexpr unsigned kFadeStepMs = 50;
inline constexpr int kAppIcon = 430;
// The nine background pieces.
inline constexpr int kTopLeftBitmap = 425;
inline constexpr int kTopRightBitmap = 424;
inline constexpr int kTopEdgeBitmap = 421;
inline constexpr int kFrameBitmap = 419;
inline constexpr int kBodyBitmap = 423;

// Image buttons: drawn transparent (pure green) from the normal picture and
// the one shown while the mouse is over them.
struct ImageButtonPlace {
  int id;
  win::Rect rect;
  int normalBitmap;
  int hoverBitmap;
  const char* tip;
};
inline constexpr ImageButtonPlace kImageButtons[] = {
    {kMinimizeId, win::Rect::FromSize(709, 2, 30, 14), 331, 328, "Minimize"},
    {kCloseId, win::Rect::FromSize(740, 2, 39, 14), 329, 330, "Exit program"},
    {kOpenSourceId, win::Rect::FromSize(51, 409, 40, 48), 287, 288, "open dvd source"},
    {kRemoveId, win::Rect::FromSize(97, 409, 40, 48), 291, 292, ""},
    {kClearId, win::Rect::FromSize(141, 409, 40, 48), 274, 282, ""},
    {kPrevChapterId, win::Rect::FromSize(202, 409, 40, 48), 325, 324, "previous chapter"},
    {kFastBackwardId, win::Rect::FromSize(249, 409, 40, 48), 272, 273, "back forward"},
    {kFastForwardId, win::Rect::FromSize(294, 409, 40, 48), 283, 284, "fast forward"},
    {kNextChapterId, win::Rect::FromSize(340, 409, 40, 48), 285, 286, "next chapter"},
    {kFrameStepId, win::Rect::FromSize(385, 409, 40, 48), 327, 326, "frame step"},
    {kPlayId, win::Rect::FromSize(590, 483, 27, 25), 337, 332, "play"},
    {kPauseId, win::Rect::FromSize(590, 483, 27, 25), 335, 336, "pause"},
    {kStopId, win::Rect::FromSize(630, 483, 27, 25), 333, 334, "stop"},
    {kAboutId, win::Rect::FromSize(583, 538, 27, 24), 408, 409, "About"},
    {kHelpId, win::Rect::FromSize(619, 538, 27, 24), 412, 413, "Help"},
};

// Skin buttons: normal, pressed and mouse-over pictures, the caption's left
// margin, and whether the button keeps a check.
struct SkinButtonPlace {
  int id;
  win::Rect rect;
  int normalBitmap;
  int pressedBitmap;
  int hoverBitmap;
  int margin;
  bool checkStyle;
  const char* caption;
  const char* tip;
};
inline constexpr SkinButtonPlace kSkinButtons[] = {
    {kStartRipId, win::Rect::FromSize(445, 409, 40, 48), 403, 293, 294, 0, true, "", "start record"},
    {kStopRipId, win::Rect::FromSize(445, 409, 40, 48), 401, 323, 271, 0, true, "", "stop record"},
    {kPauseRipId, win::Rect::FromSize(489, 409, 40, 48), 402, 289, 290, 0, true, "", ""},
    {kPickerButtonId, win::Rect::FromSize(115, 467, 375, 22), 269, 269, 266, 4, true, "", ""},
    {kSettingsId, win::Rect::FromSize(493, 467, 69, 22), 263, 263, 264, 4, false, "    Setting", ""},
    {kBrowseId, win::Rect::FromSize(403, 497, 87, 22), 265, 265, 261, 4, false, "     Browse...", ""},
    {kOpenFolderId, win::Rect::FromSize(493, 497, 69, 22), 263, 263, 264, 4, false, "     Open", ""},
};

// The small preview beside the title list, and where the video goes back
// when the list is cleared.
inline constexpr win::Rect kSmallPreview = win::Rect::FromSize(585, 301, 180, 133);

// The picker opens above its button, left edges equal.
inline constexpr win::Size kPicker{463, 339};


}  // namespace ripwindow
