/*
 * Tests IsWebAddress, which accepts only http and https addresses that have a host and no spaces
 * or control characters, and MakerSite, which builds every page and mail address from one site
 * address and gives empty strings when that address is not a web address.
 */
#include "companions/maker_site.h"

#include <gtest/gtest.h>

namespace {

TEST(IsWebAddress, OnlyHttpAndHttpsWithAHost) {
  // The scheme is matched regardless of case; an empty host, a bare path or a bare host is
  // refused, and a space or newline anywhere refuses the whole address.
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/video-converter.html", true},
      {"HTTPS://www.example.com/", true},
      {"https://example.com", true},
      {"http://", false},
      {"https:///etc/passwd", false},
      {"file:///home/user/Videos", false},
      {"mailto:support@example.com", false},
      {"/home/user/Videos", false},
      {"www.example.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\n", false},
      {"", false},
  };
  for (const auto& [address, web] : cases) EXPECT_EQ(IsWebAddress(address), web) << address;
}

TEST(MakerSite, WithoutASiteThereIsNoAddressAtAll) {
  for (const char* address : {"", "ftp://example.com", "example.com"}) {
    // The site comes first, then the help page path and the download path, as the next test's
    // expectations show.
    const MakerSite site{address, "/video-converter.html", "/download/setup.deb"};
    EXPECT_FALSE(site.HasSite()) << address;
    EXPECT_EQ(site.HomePage(), "");
    EXPECT_EQ(site.HelpPage(), "");
    EXPECT_EQ(site.DownloadPage(), "");
    EXPECT_EQ(site.UpdateInfo(), "");
    EXPECT_EQ(site.SupportMail(), "");
  }
}

TEST(MakerSite, EveryAddressIsMadeFromTheSite) {
  const MakerSite site{"https://www.example.com:8443", "/tutorial/dvd-ripper-guide.html", "/download/ripper.deb"};
  // The home page gets a closing slash, and the update info file name is fixed rather than passed
  // in.
  EXPECT_EQ(site.HomePage(), "https://www.example.com:8443/");
  EXPECT_EQ(site.HelpPage(), "https://www.example.com:8443/tutorial/dvd-ripper-guide.html");
  EXPECT_EQ(site.DownloadPage(), "https://www.example.com:8443/download/ripper.deb");
  EXPECT_EQ(site.UpdateInfo(), "https://www.example.com:8443/softinfo.ini");
  // The mail address uses the host alone, without scheme or port.
  EXPECT_EQ(site.SupportMail(), "mailto:support@www.example.com");
}

}  // namespace
