/*
 * Checks that DomainFromNavigator turns each navigator domain bit into its DVD_DOMAIN value, and
 * that IsMenuDomain holds for both menu domains but not for the title domain.
 */
#include "platform/outside/tolmire/dvd_domain.h"

#include <gtest/gtest.h>

#include "platform/outside/tolmire/nav_session.h"

namespace {

using tolmire::NavDomainBits;

TEST(DvdDomainTest, MapsLibdvdnavsDomainBitsOntoTheGraphsNumbers) {
  struct Case {
    int navigator;
    DVD_DOMAIN graph;
  } cases[] = {{NavDomainBits::kFirstPlay, DVD_DOMAIN_FirstPlay},
               {NavDomainBits::kManagerMenu, DVD_DOMAIN_VideoManagerMenu},
               {NavDomainBits::kTitleSetMenu, DVD_DOMAIN_VideoTitleSetMenu},
               {NavDomainBits::kTitle, DVD_DOMAIN_Title},
               {0, DVD_DOMAIN_Stop},
               {16, DVD_DOMAIN_Stop}};
  // Streaming the navigator value names the failing case; the last two cases, 0 and 16, expect
  // DVD_DOMAIN_Stop as the fallback.
  for (const Case& c : cases) EXPECT_EQ(c.graph, tolmire::DomainFromNavigator(c.navigator)) << c.navigator;
  EXPECT_TRUE(tolmire::IsMenuDomain(DVD_DOMAIN_VideoManagerMenu));
  EXPECT_TRUE(tolmire::IsMenuDomain(DVD_DOMAIN_VideoTitleSetMenu));
  EXPECT_FALSE(tolmire::IsMenuDomain(DVD_DOMAIN_Title));
}

}  // namespace
