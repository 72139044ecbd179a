/*
 * Wraps one dvdnav_t, opened with a silent logger, positioning by program chain and read-ahead
 * off. Each dvdnav_get_next_cache_block result becomes a NavEvent whose sector and event payload
 * sit in the session's 2048-byte buffer_. Commands pass straight to libdvdnav and report only
 * success. The button commands and queries read the PCI of the current NAV packet, and fail or
 * return 0 when there is none. Domains and prohibited operations are recoded into the header's
 * constants and bit order.
 */
#include "platform/outside/tolmire/nav_session.h"

#include <dvdnav/dvdnav.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace tolmire {
namespace {

// These checks tie NavDomainBits to libdvdnav's domain enum, so kVtsChange passes new_domain on
// uncoded and Domain() answers in the same bits; a mismatch stops the build.
static_assert(NavDomainBits::kFirstPlay == DVD_DOMAIN_FirstPlay);
static_assert(NavDomainBits::kTitle == DVD_DOMAIN_VTSTitle);
static_assert(NavDomainBits::kManagerMenu == DVD_DOMAIN_VMGM);
static_assert(NavDomainBits::kTitleSetMenu == DVD_DOMAIN_VTSMenu);

// nav_ is kept as void* so the header needs no libdvdnav types; every call casts it back here.
dvdnav_t* Nav(void* p) { return static_cast<dvdnav_t*>(p); }

// libdvdnav and libdvdread report through this; the graph raises its own events.
void Quiet(void*, dvdnav_logger_level_t, const char*, va_list) {}
const dvdnav_logger_cb kQuietLogger{Quiet};

// Packs the 25 one-bit fields of user_ops_t into a mask, with bit i for the i-th field listed. For
// example, only stop set gives 1 << 3 = 8.
std::uint32_t OperationMask(const user_ops_t& ops) {
  std::uint32_t mask = 0;
  const unsigned bits[] = {ops.title_or_time_play,     ops.chapter_search_or_play, ops.title_play,
                           ops.stop,                   ops.go_up,                  ops.time_or_chapter_search,
                           ops.prev_or_top_pg_search,  ops.next_pg_search,         ops.forward_scan,
                           ops.backward_scan,          ops.title_menu_call,        ops.root_menu_call,
                           ops.subpic_menu_call,       ops.audio_menu_call,        ops.angle_menu_call,
                           ops.chapter_menu_call,      ops.resume,                 ops.button_select_or_activate,
                           ops.still_off,              ops.pause_on,               ops.audio_stream_change,
                           ops.subpic_stream_change,   ops.angle_change,           ops.karaoke_audio_pres_mode_change,
                           ops.video_pres_mode_change};
  for (std::size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i)
    if (bits[i]) mask |= 1u << i;
  return mask;
}

}  // namespace

std::unique_ptr<NavSession> NavSession::Open(const std::string& location, std::string& error) {
  dvdnav_t* nav = nullptr;
  // libdvdnav may hand back a handle even when it fails, so that handle is closed before returning
  // null.
  if (dvdnav_open2(&nav, nullptr, &kQuietLogger, location.c_str()) != DVDNAV_STATUS_OK || !nav) {
    error = "libdvdnav cannot open \"" + location + "\"";
    if (nav) dvdnav_close(nav);
    return nullptr;
  }
  // Navigation by program chain, so that time and chapter searches stay in the title.
  dvdnav_set_PGC_positioning_flag(nav, 1);
  // No read-ahead: libdvdnav's cache sizes its reads by the VOBU end
  // address of each NAV packet, so one flipped bit there on a scratched
  // disc makes it allocate hundreds of GiB and write through the null it
  // gets back. Reading block by block costs nothing measurable: the
  // navigator queues seconds of the stream ahead of the decoders anyway.
  dvdnav_set_readahead_flag(nav, 0);
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<NavSession>(new NavSession(nav));
}

NavSession::~NavSession() { dvdnav_close(Nav(nav_)); }

NavEvent NavSession::Next() {
  NavEvent event;
  int code = 0, length = 0;
  // A sector that comes out of libdvdnav's read-ahead cache must be given
  // back, also when the read fails after taking it (a sector that is no
  // NAV packet): a block held keeps the whole cache, and the navigation
  // state with it, alive past dvdnav_close. Without read-ahead the sector
  // is read into buffer_ and there is nothing to give back.
  std::uint8_t* block = buffer_;
  // block starts at buffer_, asking libdvdnav to fill the session's own buffer; a different
  // pointer coming back means the data came from its cache.
  const dvdnav_status_t status = dvdnav_get_next_cache_block(Nav(nav_), &block, &code, &length);
  if (block != buffer_) {
    // The copy is made before the free, so block events and the event structures cast below all
    // read buffer_.
    if (status == DVDNAV_STATUS_OK) std::memcpy(buffer_, block, sizeof buffer_);
    dvdnav_free_cache_block(Nav(nav_), block);
  }
  if (status != DVDNAV_STATUS_OK) {
    event.kind = NavEvent::Kind::kError;
    event.error = LastError();
    return event;
  }
  switch (code) {
    case DVDNAV_BLOCK_OK:
      event.kind = NavEvent::Kind::kBlock;
      event.block = buffer_;
      break;
    case DVDNAV_NAV_PACKET: {
      event.kind = NavEvent::Kind::kNavPacket;
      event.block = buffer_;
      pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
      // With no PCI, the VOBU times and button count stay 0.
      if (pci) {
        event.vobuStart = pci->pci_gi.vobu_s_ptm;
        event.vobuEnd = pci->pci_gi.vobu_e_ptm;
        // Buttons count only while the highlight status is non-zero, and only the low six bits of
        // btn_ns are taken (0 to 63).
        event.buttons = pci->hli.hl_gi.hli_ss ? pci->hli.hl_gi.btn_ns & 0x3F : 0;
      }
      event.titleTime = dvdnav_get_current_time(Nav(nav_));
      break;
    }
    case DVDNAV_STILL_FRAME:
      event.kind = NavEvent::Kind::kStill;
      // For events other than blocks, libdvdnav writes its event structure into the buffer, so it
      // is read back by casting buffer_.
      event.stillSeconds = reinterpret_cast<dvdnav_still_event_t*>(buffer_)->length;
      break;
    case DVDNAV_WAIT:
      event.kind = NavEvent::Kind::kWait;
      break;
    case DVDNAV_CELL_CHANGE:
      event.kind = NavEvent::Kind::kCellChange;
      break;
    case DVDNAV_VTS_CHANGE:
      event.kind = NavEvent::Kind::kVtsChange;
      event.domain = reinterpret_cast<dvdnav_vts_change_event_t*>(buffer_)->new_domain;
      // A negative title-set number is clamped to 0.
      event.titleSet = std::max(0, reinterpret_cast<dvdnav_vts_change_event_t*>(buffer_)->new_vtsN);
      break;
    case DVDNAV_AUDIO_STREAM_CHANGE: {
      auto* e = reinterpret_cast<dvdnav_audio_stream_change_event_t*>(buffer_);
      event.kind = NavEvent::Kind::kAudioChange;
      event.physical = e->physical;
      event.logical = e->logical;
      break;
    }
    case DVDNAV_SPU_STREAM_CHANGE: {
      auto* e = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(buffer_);
      event.kind = NavEvent::Kind::kSubpictureChange;
      // physical takes the letterbox stream and physicalWide the wide one.
      event.physical = e->physical_letterbox;
      event.physicalWide = e->physical_wide;
      event.logical = e->logical;
      break;
    }
    case DVDNAV_HIGHLIGHT:
      event.kind = NavEvent::Kind::kHighlight;
      event.button = int(reinterpret_cast<dvdnav_highlight_event_t*>(buffer_)->buttonN);
      break;
    case DVDNAV_SPU_CLUT_CHANGE:
      event.kind = NavEvent::Kind::kClutChange;
      // Sixteen 32-bit entries, 64 bytes, copied from the start of buffer_.
      std::memcpy(event.clut, buffer_, sizeof event.clut);
      break;
    case DVDNAV_HOP_CHANNEL:
      event.kind = NavEvent::Kind::kHopChannel;
      break;
    case DVDNAV_STOP:
      event.kind = NavEvent::Kind::kStop;
      break;
    // Any code not listed above becomes kNop.
    default:
      event.kind = NavEvent::Kind::kNop;
      break;
  }
  return event;
}

// Each command is a single libdvdnav call; false means it did not return DVDNAV_STATUS_OK.
bool NavSession::TitlePlay(int title) { return dvdnav_title_play(Nav(nav_), title) == DVDNAV_STATUS_OK; }
bool NavSession::PartPlay(int title, int part) { return dvdnav_part_play(Nav(nav_), title, part) == DVDNAV_STATUS_OK; }
bool NavSession::PartSearch(int part) { return dvdnav_part_search(Nav(nav_), part) == DVDNAV_STATUS_OK; }
bool NavSession::TimeSearch(std::uint64_t time) { return dvdnav_time_search(Nav(nav_), time) == DVDNAV_STATUS_OK; }
bool NavSession::NextProgram() { return dvdnav_next_pg_search(Nav(nav_)) == DVDNAV_STATUS_OK; }
bool NavSession::PrevProgram() { return dvdnav_prev_pg_search(Nav(nav_)) == DVDNAV_STATUS_OK; }
bool NavSession::MenuCall(int menu) {
  return dvdnav_menu_call(Nav(nav_), static_cast<DVDMenuID_t>(menu)) == DVDNAV_STATUS_OK;
}
bool NavSession::StillSkip() { return dvdnav_still_skip(Nav(nav_)) == DVDNAV_STATUS_OK; }
bool NavSession::WaitSkip() { return dvdnav_wait_skip(Nav(nav_)) == DVDNAV_STATUS_OK; }

// Needs the PCI of the current NAV packet; a direction outside 1 to 4 returns false without
// calling libdvdnav.
bool NavSession::SelectRelative(int direction) {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  if (!pci) return false;
  switch (direction) {
    case 1: return dvdnav_upper_button_select(Nav(nav_), pci) == DVDNAV_STATUS_OK;
    case 2: return dvdnav_lower_button_select(Nav(nav_), pci) == DVDNAV_STATUS_OK;
    case 3: return dvdnav_left_button_select(Nav(nav_), pci) == DVDNAV_STATUS_OK;
    case 4: return dvdnav_right_button_select(Nav(nav_), pci) == DVDNAV_STATUS_OK;
  }
  return false;
}

bool NavSession::ActivateButton() {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  // Short-circuits: without a PCI, nothing is activated and the result is false.
  return pci && dvdnav_button_activate(Nav(nav_), pci) == DVDNAV_STATUS_OK;
}

bool NavSession::SelectAt(int x, int y) {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  return pci && dvdnav_mouse_select(Nav(nav_), pci, x, y) == DVDNAV_STATUS_OK;
}

bool NavSession::ActivateAt(int x, int y) {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  return pci && dvdnav_mouse_activate(Nav(nav_), pci, x, y) == DVDNAV_STATUS_OK;
}

int NavSession::CurrentButton() {
  int32_t button = 0;
  // Returns 0 when the query fails; otherwise libdvdnav's button number.
  if (dvdnav_get_current_highlight(Nav(nav_), &button) != DVDNAV_STATUS_OK) return 0;
  return button;
}

int NavSession::ButtonCount() {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  // Same rule as Next(): 0 without a PCI or with highlight status 0, else the low six bits of
  // btn_ns.
  if (!pci || !pci->hli.hl_gi.hli_ss) return 0;
  return pci->hli.hl_gi.btn_ns & 0x3F;
}

bool NavSession::ButtonArea(int button, int mode, NavButtonArea& area) {
  pci_t* pci = dvdnav_get_current_nav_pci(Nav(nav_));
  // Button numbers of 0 or below are refused before libdvdnav is asked.
  if (!pci || button <= 0) return false;
  dvdnav_highlight_area_t hl{};
  if (dvdnav_get_highlight_area(pci, button, mode, &hl) != DVDNAV_STATUS_OK) return false;
  area.left = hl.sx;
  area.top = hl.sy;
  area.right = hl.ex;
  area.bottom = hl.ey;
  area.palette = hl.palette;
  return true;
}

int NavSession::Domain() {
  // Checked in this order; returns 0 when none of the four domains holds.
  if (dvdnav_is_domain_fp(Nav(nav_))) return NavDomainBits::kFirstPlay;
  if (dvdnav_is_domain_vmgm(Nav(nav_))) return NavDomainBits::kManagerMenu;
  if (dvdnav_is_domain_vtsm(Nav(nav_))) return NavDomainBits::kTitleSetMenu;
  if (dvdnav_is_domain_vts(Nav(nav_))) return NavDomainBits::kTitle;
  return 0;
}

bool NavSession::TitleAndPart(int& title, int& part) {
  int32_t t = 0, p = 0;
  // A title number of 0 or less counts as failure, and title and part are then left unchanged.
  if (dvdnav_current_title_info(Nav(nav_), &t, &p) != DVDNAV_STATUS_OK || t <= 0) return false;
  title = t;
  part = p;
  return true;
}

// Read fresh from libdvdnav on each call and recoded by OperationMask.
std::uint32_t NavSession::ProhibitedOperations() { return OperationMask(dvdnav_get_restrictions(Nav(nav_))); }

int NavSession::ActiveAudio() { return dvdnav_get_active_audio_stream(Nav(nav_)); }
int NavSession::AudioFormat(int logical) {
  // Only logical streams 0 to 7 are queried; libdvdnav's 0xFFFF answer also becomes -1.
  if (logical < 0 || logical > 7) return -1;
  const uint16_t format = dvdnav_audio_stream_format(Nav(nav_), uint8_t(logical));
  return format == 0xFFFF ? -1 : int(format);
}

int NavSession::ActiveSubpicture() { return dvdnav_get_active_spu_stream(Nav(nav_)); }

std::string NavSession::LastError() {
  const char* text = dvdnav_err_to_string(Nav(nav_));
  // Fallback when libdvdnav has no error text.
  return text ? text : "unknown libdvdnav error";
}

}  // namespace tolmire
