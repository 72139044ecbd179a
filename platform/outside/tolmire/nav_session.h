#pragma once

#include <cstdint>
#include <memory>
#include <string>

// libdvdnav behind a narrow face: one open disc, read block by block, with
// the navigation commands and what the virtual machine knows of where it
// is. Only this class sees libdvdnav (whose names clash with the graph's
// DVD interfaces). Not thread-safe: its owner serialises every call.
namespace tolmire {

// libdvdnav's domain bits.
struct NavDomainBits {
  static constexpr int kFirstPlay = 1;
  static constexpr int kTitle = 2;
  static constexpr int kManagerMenu = 4;
  static constexpr int kTitleSetMenu = 8;
};

struct NavButtonArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::uint32_t palette = 0;  // colours (upper 16 bits) and contrasts, SPU nibble order
};

struct NavEvent {
  enum class Kind {
    kBlock,            // block: a 2048-byte sector of the program stream
    kNavPacket,        // NAV packet: vobu range, title time, buttons
    kStill,            // stillSeconds (255: until released)
    kWait,             // the player should drain its queues, then WaitSkip
    kCellChange,
    kVtsChange,        // domain: the new domain's bits
    kAudioChange,      // physical / logical
    kSubpictureChange, // physical (narrow, wide) / logical
    kHighlight,        // button
    kClutChange,       // clut
    kHopChannel,       // a jump: what is queued is stale
    kStop,
    kNop,
    kError,            // error
  };
  Kind kind = Kind::kNop;
  const std::uint8_t* block = nullptr;  // valid until the next call
  int stillSeconds = 0;
  int domain = 0;
  int titleSet = 0;  // kVtsChange: the new title set (0 for the manager's menus)
  int physical = -1, physicalWide = -1, logical = -1;
  int button = 0;
  std::uint32_t clut[16] = {};
  // NAV packets.
  std::uint32_t vobuStart = 0, vobuEnd = 0;  // 90 kHz
  std::int64_t titleTime = 0;                // 90 kHz, from the start of the title (or menu)
  int buttons = 0;
  std::string error;
};

class NavSession {
 public:
  // Null with `error` set when libdvdnav cannot open the disc.
  static std::unique_ptr<NavSession> Open(const std::string& location, std::string& error);
  ~NavSession();
  NavSession(const NavSession&) = delete;
  NavSession& operator=(const NavSession&) = delete;

  NavEvent Next();

  // Commands; false with LastError() when libdvdnav refuses.
  bool TitlePlay(int title);
  bool PartPlay(int title, int part);
  bool PartSearch(int part);
  bool TimeSearch(std::uint64_t time90k);
  bool NextProgram();
  bool PrevProgram();
  bool MenuCall(int menu);  // libdvdnav's menu ids; 0 leaves a menu
  bool StillSkip();
  bool WaitSkip();
  // Buttons of the last NAV packet. Directions: 1 upper, 2 lower, 3 left, 4 right.
  bool SelectRelative(int direction);
  bool ActivateButton();
  bool SelectAt(int x, int y);
  bool ActivateAt(int x, int y);
  int CurrentButton();
  int ButtonCount();
  // The highlight of a button in a mode (0 selected, 1 activated).
  bool ButtonArea(int button, int mode, NavButtonArea& area);

  int Domain();
  // In a title: its number and chapter.
  bool TitleAndPart(int& title, int& part);
  // The mask of prohibited user operations (the DVD's bit order).
  std::uint32_t ProhibitedOperations();
  int ActiveAudio();       // logical; -1 none
  // libdvdnav's coding of a logical sound stream of the current domain
  // (0 AC-3, 2 MPEG-1, 3 MPEG-2, 4 LPCM, 6 DTS), -1 when there is none.
  int AudioFormat(int logical);
  int ActiveSubpicture();  // logical, bit 7 clear when shown
  std::string LastError();

 private:
  explicit NavSession(void* nav) : nav_(nav) {}
  void* nav_;
  std::uint8_t buffer_[2048];
};

}  // namespace tolmire
