/*
 * Tests the update check against a local HTTP server. CheckForUpdate fetches /softinfo.ini from
 * the request's site through CWebWorld and looks for the product's name=value entry. When that
 * value differs from the version in use, it asks through an UpdateOfferPort and, on Yes, opens the
 * site's own download path. The CWebWorld tests pin how Content-Length, a zero byte, the page-size
 * cap and silent or absent servers shape the page. The UpdateChecker tests run the fetch on a
 * worker and the offer on the constructing thread, and check that it refuses to start without a
 * site and ends promptly when destroyed.
 */
#include "companions/update_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "companions/show_message_box.h"
#include "companions/web_world.h"
#include "platform/win/messages/message_loop.h"
#include "tests/support/local_http_server.h"

namespace {

constexpr const char* kProduct = "Velk Video Converter";

// Short timeouts keep the silent-server cases within about 1.5 seconds each.
net::HttpLimits ShortLimits() {
  net::HttpLimits limits = CWebWorld::DefaultLimits();
  limits.connectTimeout = std::chrono::milliseconds(1000);
  limits.totalTimeout = std::chrono::milliseconds(1500);
  return limits;
}

// The site is an address plus two paths; the download address is the address followed by the
// download path.
UpdateCheckRequest RequestFor(const std::string& address, const std::string& versionInUse = "5.4.2") {
  UpdateCheckRequest request;
  request.productName = kProduct;
  request.versionInUse = versionInUse;
  request.site = MakerSite{address, "/video-converter.html", "/download/velk.deb"};
  request.limits = ShortLimits();
  return request;
}

// Writes down what the check asked of the user, answering as told.
class RecordingPort : public UpdateOfferPort {
 public:
  explicit RecordingPort(int answer) : answer_(answer) {}
  int ShowOffer(const std::string& text) override {
    offers.push_back(text);
    return answer_;
  }
  void OpenDownloadPage(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> offers;
  std::vector<std::string> opened;

 private:
  int answer_;
};

// "a;b;" gives a trailing empty piece and "" gives one empty piece, so n separators always yield
// n+1 pieces.
TEST(SplitToArray, CutsAtEverySeparatorAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a;b;c", {"a", "b", "c"}},
      {"a;b;", {"a", "b", ""}},
      {"no separator", {"no separator"}},
      {"", {""}},
      {";;x", {"", "", "x"}},
  };
  // Starts non-empty and is reused across cases, so each expectation also shows that SplitToArray
  // replaces what pieces held rather than appending.
  std::vector<std::string> pieces{"left over"};
  for (const Case& c : cases) {
    SplitToArray(c.text, ";", pieces);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

// The entry's format as the site writes it, against the version in use.
TEST(CheckForUpdate, OffersOnlyWhenTheProductsEntryNamesAnotherVersion) {
  struct Case {
    std::string page;
    std::string offeredVersion;  // empty: no offer
  };
  // The name matches without regard to case, and any other version is offered, older ones too
  // ("5.0"). Entries split at ';' only, so after "9.9;" the next piece starts with "\n", does not
  // match the name, and gives no offer.
  const Case cases[] = {
      {"Velk Video Converter=5.4.2", ""},
      {"velk video converter=5.4.3", "5.4.3"},
      {"Velk Video Converter", ""},
      {";;Velk Video Converter=6.0;", "6.0"},
      {"Other Product=9.9;\nVelk Video Converter=7.0", ""},
      {"Other Product=9.9;Velk Video Converter=5.0", "5.0"},
      {"Velk Video Converter=", ""},
      // Blanks and line ends around the value are the file's layout, not
      // the version's.
      {"Velk Video Converter=5.4.2\r\n", ""},
      {"Velk Video Converter=5.4.2 ", ""},
      {"Velk Video Converter= 5.4.2\t\n;Other Product=1.0", ""},
      {"Velk Video Converter= ", ""},
      {"Velk Video Converter=\r\n", ""},
      {"Velk Video Converter=\t5.4.3 \r\n", "5.4.3"},
      {"Velk Video Converter=6.0\r\n;Other Product=1.0\r\n", "6.0"},
  };
  for (const Case& c : cases) {
    LocalHttpServer server([&](const std::string& path) {
      return path == "/softinfo.ini" ? LocalHttpServer::Page(c.page)
                                     : LocalHttpServer::Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
    });
    RecordingPort port(kMessageBoxResultNo);
    // Returns 1 in every case here, whether or not an offer was made.
    EXPECT_EQ(CheckForUpdate(RequestFor(server.Address()), port), 1u);
    if (c.offeredVersion.empty()) {
      EXPECT_TRUE(port.offers.empty()) << c.page;
    } else {
      ASSERT_EQ(port.offers.size(), 1u) << c.page;
      EXPECT_EQ(port.offers[0], "This product has the newest version " + c.offeredVersion + ",download it right now?");
    }
    EXPECT_TRUE(port.opened.empty()) << "answered No, yet something was opened";
    // Exactly one request, for /softinfo.ini, however the page reads.
    EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/softinfo.ini"});
  }
}

TEST(CheckForUpdate, YesOpensTheProductsOwnDownloadPage) {
  // The page cannot choose where the browser goes: only the setting can.
  LocalHttpServer server([](const std::string&) {
    return LocalHttpServer::Page("Velk Video Converter=6.1;download=http://elsewhere.invalid/");
  });
  RecordingPort port(kMessageBoxResultYes);
  CheckForUpdate(RequestFor(server.Address()), port);
  ASSERT_EQ(port.offers.size(), 1u);
  EXPECT_EQ(port.opened, std::vector<std::string>{server.Address() + "/download/velk.deb"});
}

TEST(CheckForUpdate, AnEmptySiteFetchesNothing) {
  RecordingPort port(kMessageBoxResultYes);
  // With an empty address there is no fetch, no offer, and still a result of 1.
  EXPECT_EQ(CheckForUpdate(RequestFor(""), port), 1u);
  EXPECT_TRUE(port.offers.empty());
  EXPECT_TRUE(port.opened.empty());
}

TEST(CheckForUpdate, AVersionTooLongForTheOfferIsCutToIt) {
  const std::string value(300, '7');
  LocalHttpServer server([&](const std::string&) { return LocalHttpServer::Page(std::string(kProduct) + "=" + value); });
  RecordingPort port(kMessageBoxResultNo);
  CheckForUpdate(RequestFor(server.Address()), port);
  ASSERT_EQ(port.offers.size(), 1u);
  const std::string& offer = port.offers[0];
  // The cut keeps both the opening words and the 23-character ",download it right now?" ending, so
  // it falls inside the version digits.
  EXPECT_EQ(offer.size(), kOfferTextLimit);
  EXPECT_EQ(offer.rfind("This product has the newest version 777", 0), 0u);
  EXPECT_EQ(offer.substr(offer.size() - 23), ",download it right now?");
}

// The page keeps at most 4095 bytes: an entry that reaches that cut may
// have lost the end of its value, and a cut version is no offer.
TEST(CheckForUpdate, AValueThePagesLimitCutOffersNothing) {
  const std::string entry = std::string(kProduct) + "=9.9.9.9.9";
  // Filler before the entry so that the page's limit falls `into` bytes
  // into the entry's value ("=9.9" kept for 4).
  auto before = [&](std::size_t into) {
    // The filler is "Filler=", n f's and ";", which is n+8 bytes, with n chosen so the filler plus
    // the product name is kMaxPageBytes minus `into`. The cap therefore falls `into` bytes after
    // the name. At 10 the whole "=9.9.9.9.9" survives but no terminator does, so there is no
    // offer. At 11 with ";" the terminator is the last byte and the version is offered, while with
    // "\r\n" only the "\r" survives and there is none.
    return "Filler=" + std::string(CWebWorld::kMaxPageBytes - std::strlen(kProduct) - into - 8, 'f') + ";";
  };
  struct Case {
    const char* name;
    std::string page;
    std::string offered;  // empty: no offer
  };
  const Case cases[] = {
      {"a value much longer than the page", entry + std::string(5000, '9'), ""},
      {"cut inside the value", before(4) + entry + ";", ""},
      {"cut just after the value", before(10) + entry + ";Other Product=1.0", ""},
      {"cut inside the value's line end", before(11) + entry + "\r\nmore;", ""},
      {"the entry ended before the cut", entry + ";" + std::string(5000, 'p'), "9.9.9.9.9"},
      {"a page of exactly the limit", before(11) + entry + ";", "9.9.9.9.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server([&](const std::string&) { return LocalHttpServer::Page(c.page); });
    RecordingPort port(kMessageBoxResultNo);
    CheckForUpdate(RequestFor(server.Address()), port);
    if (c.offered.empty()) {
      EXPECT_TRUE(port.offers.empty()) << port.offers.front();
    } else {
      EXPECT_EQ(port.offers,
                std::vector<std::string>{"This product has the newest version " + c.offered + ",download it right now?"});
    }
  }
}

// What the server says about the body's length decides whether there is a
// page at all, and how much of it counts.
TEST(CWebWorld, TakesAPageOnlyWithAUsableContentLength) {
  const std::string entry = "Velk Video Converter=6.0;";
  struct Case {
    std::string lengthHeader;  // empty: none sent
    std::string body;
    std::size_t pageBytes;     // 0: no page
  };
  const std::string big = entry + std::string(9000, 'p');
  // An exact length takes the whole entry and "10" takes only its first 10 bytes. A length of
  // 10000 is capped at 4095. No header, a negative, non-numeric or trailing-garbage value, or a
  // 33-digit number gives no page.
  const Case cases[] = {
      {std::to_string(entry.size()), entry, entry.size()},
      {"10", entry, 10},
      {"10000", big, 4095},
      {"", entry, 0},
      {"-5", entry, 0},
      {"abc", entry, 0},
      {"12abc", entry, 0},
      {std::string(33, '1'), entry, 0},
  };
  for (const Case& c : cases) {
    LocalHttpServer server([&](const std::string&) { return LocalHttpServer::PageWithLength(c.lengthHeader, c.body); });
    // A fresh CWebWorld per case, so GetValue reads only this case's page.
    CWebWorld web(ShortLimits());
    const std::string page = web.GetPage(server.Address() + "/softinfo.ini");
    EXPECT_EQ(page.size(), c.pageBytes) << "Content-Length: " << c.lengthHeader;
    EXPECT_EQ(page, c.body.substr(0, c.pageBytes));
    // GetValue is checked only when the page holds the whole entry, ";" included.
    if (c.pageBytes >= entry.size()) {
      EXPECT_EQ(web.GetValue(kProduct), "6.0");
    }
  }
}

TEST(CWebWorld, ThePageEndsAtAZeroByte) {
  const std::string body = std::string("Velk Video Converter=6.0") + '\0' + ";x=y";
  LocalHttpServer server([&](const std::string&) { return LocalHttpServer::Page(body); });
  CWebWorld web(ShortLimits());
  // Everything after the zero byte is dropped, so "x" is never found.
  EXPECT_EQ(web.GetPage(server.Address() + "/"), "Velk Video Converter=6.0");
  EXPECT_EQ(web.GetValue("x"), "");
}

TEST(CWebWorld, ASilentOrMissingServerGivesNoPage) {
  // The server answers with nothing, so the fetch ends only by the short limits, leaving no page
  // and no value.
  LocalHttpServer silent([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  CWebWorld web(ShortLimits());
  EXPECT_EQ(web.GetPage(silent.Address() + "/softinfo.ini"), "");
  EXPECT_EQ(web.GetValue(kProduct), "");

  // Once this server's scope ends its address has no listener, so the fetch fails and gives no
  // page.
  std::string gone;
  {
    LocalHttpServer closed([](const std::string&) { return LocalHttpServer::Page("x"); });
    gone = closed.Address();
  }
  EXPECT_EQ(web.GetPage(gone + "/softinfo.ini"), "");
}

// The worker fetches; the box runs on the thread that made the checker, and
// the worker waits for its answer.
TEST(UpdateChecker, ShowsTheOfferOnTheUiThreadAndActsOnTheAnswer) {
  for (int answer : {kMessageBoxResultYes, kMessageBoxResultNo}) {
    LocalHttpServer server([](const std::string&) { return LocalHttpServer::Page("Velk Video Converter=6.0"); });
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> offerThreads;
    std::vector<std::string> opened;
    // The first callback opens the download address and the second shows the offer and returns the
    // answer.
    UpdateChecker checker(
        RequestFor(server.Address()), [&](const std::string& address) { opened.push_back(address); },
        [&](const std::string& text) {
          offerThreads.push_back(std::this_thread::get_id());
          return answer;
        });
    ASSERT_TRUE(checker.Start());
    // The loop must run on this thread until Finished: the worker waits for the answer, and the
    // box is shown only from this thread's loop.
    win::MessageLoop::ForCurrentThread().RunUntil([&] { return checker.Finished(); });
    ASSERT_EQ(offerThreads.size(), 1u);
    EXPECT_EQ(offerThreads[0], uiThread);
    if (answer == kMessageBoxResultYes) {
      EXPECT_EQ(opened, std::vector<std::string>{server.Address() + "/download/velk.deb"});
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

TEST(UpdateChecker, DoesNotStartWithoutASite) {
  bool asked = false;
  UpdateChecker checker(RequestFor(""), [](const std::string&) {}, [&](const std::string&) {
    asked = true;
    return kMessageBoxResultYes;
  });
  // Without a site Start returns false and the offer is never shown.
  EXPECT_FALSE(checker.Start());
  EXPECT_FALSE(asked);
}

TEST(UpdateChecker, EndsPromptlyWhenDestroyedAgainstASilentServer) {
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  UpdateCheckRequest request = RequestFor(server.Address());
  // Sixty seconds means the timeout cannot be what ends the fetch; the test ends promptly only if
  // destruction cancels it.
  request.limits.totalTimeout = std::chrono::seconds(60);
  bool asked = false;
  {
    UpdateChecker checker(request, [](const std::string&) {}, [&](const std::string&) {
      asked = true;
      return kMessageBoxResultYes;
    });
    ASSERT_TRUE(checker.Start());
  }  // cancels the fetch and joins; a hang here would stall the test program
  EXPECT_FALSE(asked);
}

}  // namespace
