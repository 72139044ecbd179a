/*
 * Maps libdvdnav's domain bits onto the graph's DVD_DOMAIN by searching a four-entry table.
 */
#include "platform/outside/tolmire/dvd_domain.h"

#include "platform/outside/tolmire/nav_session.h"

namespace tolmire {

DVD_DOMAIN DomainFromNavigator(int navigatorDomain) {
  static constexpr struct {
    int navigator;
    DVD_DOMAIN graph;
  } kDomains[] = {
      {NavDomainBits::kFirstPlay, DVD_DOMAIN_FirstPlay},
      {NavDomainBits::kManagerMenu, DVD_DOMAIN_VideoManagerMenu},
      {NavDomainBits::kTitleSetMenu, DVD_DOMAIN_VideoTitleSetMenu},
      {NavDomainBits::kTitle, DVD_DOMAIN_Title},
  };
  for (const auto& entry : kDomains)
    if (entry.navigator == navigatorDomain) return entry.graph;
  return DVD_DOMAIN_Stop;
}

}  // namespace tolmire
