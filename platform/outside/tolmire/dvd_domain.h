#pragma once

#include "platform/dshow/base/dvd_interfaces.h"

// libdvdnav numbers its domains as bits (first play 1, title 2, video
// manager menu 4, title set menu 8); the graph speaks DVD_DOMAIN. This is
// the one place that maps the one onto the other.
namespace tolmire {

// DVD_DOMAIN_Stop for anything libdvdnav does not name.
DVD_DOMAIN DomainFromNavigator(int navigatorDomain);

// True for the two menu domains.
constexpr bool IsMenuDomain(DVD_DOMAIN domain) {
  return domain == DVD_DOMAIN_VideoManagerMenu || domain == DVD_DOMAIN_VideoTitleSetMenu;
}

}  // namespace tolmire
