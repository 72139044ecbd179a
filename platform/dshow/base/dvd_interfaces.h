#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/base/interfaces.h"

// The DVD playback interfaces of a disc graph: navigation commands
// (IDvdControl2), what the navigator knows of the disc and its position
// (IDvdInfo2), single-frame steps (IVideoFrameStep), and the records, event
// codes and result codes that travel with them. Written from what the
// ripper's navigation core asks of a disc graph; the graph's other
// interfaces (IMediaControl, IMediaEventEx, IVideoWindow, IMediaFilter,
// IBasicAudio) are those of interfaces.h.
//
// Threads: the commands come from the thread that owns the host window;
// an implementation may run the navigator elsewhere but answers every call
// without waiting for that thread's message loop (it would deadlock).

// A point in the video window's client coordinates.
struct DVD_POINT {
  LONG x;
  LONG y;
};

// A position or length on the disc: hours, minutes, seconds, frames.
struct DVD_HMSF_TIMECODE {
  BYTE bHours;
  BYTE bMinutes;
  BYTE bSeconds;
  BYTE bFrames;
};
static_assert(sizeof(DVD_HMSF_TIMECODE) == 4);

// How EC_DVD_CURRENT_HMSF_TIME carries a time code in its first parameter:
// hours in bits 0-7, minutes 8-15, seconds 16-23, frames 24-31.
constexpr LONG_PTR PackHmsfTimecode(const DVD_HMSF_TIMECODE& t) {
  return static_cast<LONG_PTR>(static_cast<DWORD>(t.bHours) | static_cast<DWORD>(t.bMinutes) << 8 |
                               static_cast<DWORD>(t.bSeconds) << 16 | static_cast<DWORD>(t.bFrames) << 24);
}
constexpr DVD_HMSF_TIMECODE UnpackHmsfTimecode(LONG_PTR packed) {
  const DWORD v = static_cast<DWORD>(packed);
  return DVD_HMSF_TIMECODE{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                           static_cast<BYTE>(v >> 24)};
}
constexpr LONG HmsfSeconds(const DVD_HMSF_TIMECODE& t) {
  return t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds;
}

// Frame-rate flags of a time code (GetTotalTitleTime, GetCurrentLocation).
constexpr ULONG DVD_TC_FLAG_25fps = 0x1;
constexpr ULONG DVD_TC_FLAG_30fps = 0x2;
constexpr ULONG DVD_TC_FLAG_DropFrame = 0x4;
constexpr ULONG DVD_TC_FLAG_Interpolated = 0x8;

// Where the navigator is. The numbers are the ones the core keeps; a
// navigator whose own numbering differs maps it in one place.
enum DVD_DOMAIN {
  DVD_DOMAIN_FirstPlay = 1,
  DVD_DOMAIN_VideoManagerMenu = 2,
  DVD_DOMAIN_VideoTitleSetMenu = 3,
  DVD_DOMAIN_Title = 4,
  DVD_DOMAIN_Stop = 5,
};

// The two enumerations below come from callers and are checked against
// their range: their fixed type makes every int a value they may hold, so
// the check itself is defined for any number passed in.
enum DVD_MENU_ID : int {
  DVD_MENU_Title = 2,
  DVD_MENU_Root = 3,
  DVD_MENU_Subpicture = 4,
  DVD_MENU_Audio = 5,
  DVD_MENU_Angle = 6,
  DVD_MENU_Chapter = 7,
};

enum DVD_RELATIVE_BUTTON : int {
  DVD_Relative_Upper = 1,
  DVD_Relative_Lower = 2,
  DVD_Relative_Left = 3,
  DVD_Relative_Right = 4,
};

enum DVD_OPTION_FLAG {
  // On: IMediaControl::Stop returns the navigator to the disc's start, and
  // the next Run begins with first play. Off: Stop keeps the position.
  DVD_ResetOnStop = 1,
  // On: a disc's request for a parental level change raises
  // EC_DVD_PARENTAL_LEVEL_CHANGE and waits for AcceptParentalLevelChange.
  DVD_NotifyParentalLevelChange = 2,
  // On: the navigator raises EC_DVD_CURRENT_HMSF_TIME once per second of
  // title time (as the title time advances, whatever the clock's speed).
  DVD_HMSF_TimeCodeEvents = 3,
};

enum DVD_DISC_SIDE { DVD_SIDE_A = 1, DVD_SIDE_B = 2 };

// Flags of the navigation commands.
// Flush: drop what is queued for display so the command shows at once.
constexpr DWORD DVD_CMD_FLAG_None = 0x0;
constexpr DWORD DVD_CMD_FLAG_Flush = 0x1;
// Block: the call returns once the navigator has carried the command out
// (the new domain, title, chapter or time is the current one, its events
// posted), or failed. Without it the call may return as soon as the
// command is queued.
constexpr DWORD DVD_CMD_FLAG_Block = 0x4;

// Language codes: ISO 639-1, two lower-case letters, the first in the high
// byte ("en" is 0x656E), as a DVD stores them; 0 when the stream has none.
constexpr WORD MakeDvdLanguageCode(char first, char second) {
  return static_cast<WORD>(static_cast<BYTE>(first) << 8 | static_cast<BYTE>(second));
}

struct DVD_VideoAttributes {
  ULONG ulAspectX;         // display aspect, 4:3 or 16:9
  ULONG ulAspectY;
  ULONG ulFrameRate;       // 25 or 30 (29.97)
  ULONG ulSourceResolutionX;
  ULONG ulSourceResolutionY;
};

enum DVD_AUDIO_FORMAT {
  DVD_AudioFormat_AC3 = 0,
  DVD_AudioFormat_MPEG1 = 1,
  DVD_AudioFormat_MPEG2 = 2,
  DVD_AudioFormat_LPCM = 3,
  DVD_AudioFormat_DTS = 4,
  DVD_AudioFormat_Other = 5,
};

struct DVD_AudioAttributes {
  DVD_AUDIO_FORMAT AudioFormat;
  DWORD dwFrequency;      // Hz
  BYTE bNumberOfChannels;
  WORD Language;          // MakeDvdLanguageCode, 0 for none
};

struct DVD_SubpictureAttributes {
  WORD Language;          // MakeDvdLanguageCode, 0 for none
};

struct DVD_PLAYBACK_LOCATION2 {
  ULONG TitleNum;
  ULONG ChapterNum;
  DVD_HMSF_TIMECODE TimeCode;  // title time
  ULONG TimeCodeFlags;
};

// Result codes of the DVD interfaces.
// The disc's user-operation mask forbids the command here.
constexpr HRESULT VFW_E_DVD_OPERATION_INHIBITED = static_cast<HRESULT>(0x80040276u);
// The command makes no sense in the current domain (a chapter in a menu).
constexpr HRESULT VFW_E_DVD_INVALIDDOMAIN = static_cast<HRESULT>(0x80040277u);
// No button to select or activate.
constexpr HRESULT VFW_E_DVD_NO_BUTTON = static_cast<HRESULT>(0x80040278u);
// The graph is stopped or has no disc open.
constexpr HRESULT VFW_E_DVD_GRAPHNOTREADY = static_cast<HRESULT>(0x80040279u);
// The drive holds the disc to a region the disc does not play in.
constexpr HRESULT VFW_E_DVD_INCOMPATIBLE_REGION = static_cast<HRESULT>(0x80040287u);
// Titles, chapters and streams out of range answer E_INVALIDARG.

// Event codes (IMediaEventEx::GetEvent), with their parameters.
constexpr LONG EC_STEP_COMPLETE = 0x24;                    // a frame step ended
constexpr LONG EC_DVD_DOMAIN_CHANGE = 0x101;               // p1 DVD_DOMAIN
constexpr LONG EC_DVD_TITLE_CHANGE = 0x102;                // p1 title number
constexpr LONG EC_DVD_CHAPTER_START = 0x103;               // p1 chapter number
constexpr LONG EC_DVD_AUDIO_STREAM_CHANGE = 0x104;         // p1 stream number
constexpr LONG EC_DVD_SUBPICTURE_STREAM_CHANGE = 0x105;    // p1 stream number, p2 TRUE when shown
constexpr LONG EC_DVD_ANGLE_CHANGE = 0x106;                // p1 angles, p2 current angle
constexpr LONG EC_DVD_BUTTON_CHANGE = 0x107;               // p1 buttons, p2 current button (0: none)
constexpr LONG EC_DVD_VALID_UOPS_CHANGE = 0x108;           // p1 mask of prohibited user operations
// p1 1: a still without buttons (StillOff releases it), 0: a menu still
// with buttons; p2 seconds, 0xFF: until released.
constexpr LONG EC_DVD_STILL_ON = 0x109;
constexpr LONG EC_DVD_STILL_OFF = 0x10A;
constexpr LONG EC_DVD_ERROR = 0x10C;                       // p1 DVD_ERROR; playback cannot go on
constexpr LONG EC_DVD_WARNING = 0x10D;                     // p1 DVD_WARNING
constexpr LONG EC_DVD_NO_FP_PGC = 0x10F;                   // the disc has no first-play program
constexpr LONG EC_DVD_PLAYBACK_RATE_CHANGE = 0x110;        // p1 rate x 10000 (10000 normal)
constexpr LONG EC_DVD_PARENTAL_LEVEL_CHANGE = 0x111;       // p1 requested level
constexpr LONG EC_DVD_PLAYBACK_STOPPED = 0x112;            // the navigator reached the stop domain
constexpr LONG EC_DVD_ANGLES_AVAILABLE = 0x113;            // p1 TRUE when angles can be chosen
constexpr LONG EC_DVD_CURRENT_HMSF_TIME = 0x11A;           // p1 PackHmsfTimecode(title time)

enum DVD_ERROR {
  DVD_ERROR_Unexpected = 1,            // also: unreadable or damaged disc structures
  DVD_ERROR_CopyProtectFail = 2,       // encrypted disc and no way to decrypt it
  DVD_ERROR_InvalidDVD1_0Disc = 3,
  DVD_ERROR_InvalidDiscRegion = 4,
  DVD_ERROR_LowParentalLevel = 5,
  DVD_ERROR_MacrovisionFail = 6,
  DVD_ERROR_IncompatibleSystemAndDecoderRegions = 7,
  DVD_ERROR_IncompatibleDiscAndDecoderRegions = 8,
};

enum DVD_WARNING {
  DVD_WARNING_InvalidDVD1_0Disc = 1,
  DVD_WARNING_FormatNotSupported = 2,
  DVD_WARNING_IllegalNavCommand = 3,
  DVD_WARNING_Open = 4,                // a file of the disc could not be opened
  DVD_WARNING_Seek = 5,                // could not move within a file
  DVD_WARNING_Read = 6,                // could not read part of a file
};

// The video window's style bits that the core changes (the window layer's
// numbers; IVideoWindow::put_WindowStyle takes and get_WindowStyle gives them).
constexpr LONG VIDEO_WS_CHILD = 0x40000000;
constexpr LONG VIDEO_WS_CAPTION = 0x00C00000;
constexpr LONG VIDEO_WS_THICKFRAME = 0x00040000;

// Navigation commands. Each answers S_OK, or a failure above, and changes
// nothing on failure. The results of a command arrive as events.
struct IDvdControl2 : IUnknown {
  static constexpr IID kIid = MakeGuid("{33BC7430-EEC0-11D2-8201-00A0C9D74842}");
  virtual HRESULT PlayTitle(ULONG title, DWORD flags) = 0;
  virtual HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags) = 0;
  // A chapter of the current title.
  virtual HRESULT PlayChapter(ULONG chapter, DWORD flags) = 0;
  // A time of the current title.
  virtual HRESULT PlayAtTime(const DVD_HMSF_TIMECODE* time, DWORD flags) = 0;
  virtual HRESULT PlayPrevChapter(DWORD flags) = 0;
  virtual HRESULT PlayNextChapter(DWORD flags) = 0;
  // Normal play at speed 1.0; scan at any other speed (the rate event says
  // which). Backwards scans from the current position towards the start.
  virtual HRESULT PlayForwards(double speed, DWORD flags) = 0;
  virtual HRESULT PlayBackwards(double speed, DWORD flags) = 0;
  // The navigator's own pause, inside a running graph.
  virtual HRESULT Pause(BOOL pause) = 0;
  // Leaves a menu for where the title was.
  virtual HRESULT Resume(DWORD flags) = 0;
  // Releases a still without buttons.
  virtual HRESULT StillOff() = 0;
  virtual HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags) = 0;
  virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) = 0;
  virtual HRESULT ActivateButton() = 0;
  virtual HRESULT SelectAtPosition(DVD_POINT point) = 0;
  virtual HRESULT ActivateAtPosition(DVD_POINT point) = 0;
  virtual HRESULT SelectAudioStream(ULONG stream, DWORD flags) = 0;
  virtual HRESULT SelectSubpictureStream(ULONG stream, DWORD flags) = 0;
  virtual HRESULT SetSubpictureState(BOOL show, DWORD flags) = 0;
  virtual HRESULT AcceptParentalLevelChange(BOOL accept) = 0;
  virtual HRESULT SetOption(DVD_OPTION_FLAG option, BOOL on) = 0;
};

// What the navigator knows. Streams are numbered from 0, titles and
// chapters from 1. Null out-pointers answer E_POINTER.
struct IDvdInfo2 : IUnknown {
  static constexpr IID kIid = MakeGuid("{34151510-EEC0-11D2-8201-00A0C9D74842}");
  virtual HRESULT GetCurrentDomain(DVD_DOMAIN* domain) = 0;
  virtual HRESULT GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) = 0;
  // Of the current title; VFW_E_DVD_INVALIDDOMAIN outside a title.
  virtual HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* timeCodeFlags) = 0;
  virtual HRESULT GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) = 0;
  virtual HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) = 0;
  virtual HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* isDisabled) = 0;
  virtual HRESULT GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) = 0;
  // E_FAIL for a title that cannot be played (its title set cannot be read).
  virtual HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) = 0;
  virtual HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) = 0;
  // Of a stream of the current title (or menu).
  virtual HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) = 0;
  virtual HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) = 0;
  // The folder the disc plays from (the one holding VIDEO_TS, or the
  // image), zero-terminated; *actual gets the length with the terminator.
  // E_INVALIDARG and the needed size in *actual when `size` is too small.
  virtual HRESULT GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual) = 0;
  // The disc's volume identifier, the same way; empty when it has none.
  virtual HRESULT GetVolumeLabel(LPWSTR label, ULONG size, ULONG* actual) = 0;
};

// Single-frame steps of a paused or running graph; EC_STEP_COMPLETE follows
// each step. `stepObject` is null (the graph steps through its renderer).
struct IVideoFrameStep : IUnknown {
  static constexpr IID kIid = MakeGuid("{E46A9787-2B71-444D-A4B5-1FAB7B708D6A}");
  virtual HRESULT Step(DWORD frames, IUnknown* stepObject) = 0;
};

inline constexpr IID IID_IDvdControl2 = IDvdControl2::kIid;
inline constexpr IID IID_IDvdInfo2 = IDvdInfo2::kIid;
inline constexpr IID IID_IVideoFrameStep = IVideoFrameStep::kIid;
