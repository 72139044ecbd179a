// The update check as the program makes it: the application's start-up sets
// the maker's site, the main window starts the check with the program's
// companions, and the offer box shows over the window. The site is a local
// server started by the test; the browser is the fixture's shell hand.
#include <algorithm>

#include "converter/cvantorel_app.h"
#include "converter/program_companions.h"
#include "companions/display_text.h"
#include "companions/update_check.h"
#include "tests/converter/main_window_fixture.h"
#include "tests/support/local_http_server.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

constexpr const char* kDownloadPath = "/download/velk-video-converter.deb";

class UpdateAtStartUpTest : public MainWindowTest {
 protected:
  // Runs the program's start-up with `site`; `during` runs while its main
  // window is open; then the window closes and the program ends.
  void StartProgram(const std::string& site, const std::function<void(ProgramCompanions&)>& during) {
    CvantorelApp application(
        [&](CvantorelApp& app) {
          ProgramCompanions companions;
          window_ = std::make_unique<TestMainWindow>(&choosers_);
          window_->SetCompanions(companions.Make());
          if (!window_->CreateModeless()) {
            ADD_FAILURE() << "no main window";
            return;
          }
          win::ShowWindow(window_->Handle(), win::SW_SHOW);
          app.SetMainWindow(window_.get());
          during(companions);
          app.SetMainWindow(nullptr);
          window_.reset();
        },
        ConverterStartUp{site, std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter"});
    application.Run();
  }

  bool Opened(const std::string& address) const {
    for (const auto& argv : launches_)
      if (argv.size() == 2 && argv[1] == address) return true;
    return false;
  }
  std::vector<std::string> Offers() const {
    std::vector<std::string> offers;
    for (const SeenBox& box : boxes_->seen)
      if (box.caption == kOfferCaption || box.text.rfind("This product has", 0) == 0) offers.push_back(box.text);
    return offers;
  }
};

struct ServedCase {
  const char* name;
  LocalHttpServer::Reply reply;
  int answer;           // the user's answer to an offer
  std::string offered;  // the version the offer names; empty: no offer
};

class ServedUpdate : public UpdateAtStartUpTest, public ::testing::WithParamInterface<ServedCase> {};

TEST_P(ServedUpdate, TheOfferFollowsWhatTheSiteServes) {
  const ServedCase& c = GetParam();
  LocalHttpServer server([&](const std::string& path) {
    return path == "/softinfo.ini" ? c.reply : LocalHttpServer::Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
  });
  ASSERT_FALSE(server.Address().empty());
  boxes_->answers = {c.answer};
  bool started = false;
  StartProgram(server.Address(), [&](ProgramCompanions& companions) {
    started = companions.UpdateCheckStarted();
    if (started) win::MessageLoop::ForCurrentThread().RunUntil([&] { return companions.UpdateCheckFinished(); });
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/softinfo.ini"});
  const std::vector<std::string> offers = Offers();
  if (c.offered.empty()) {
    EXPECT_TRUE(offers.empty()) << offers.front();
  } else {
    ASSERT_EQ(offers.size(), 1u);
    const std::string whole = "This product has the newest version " + c.offered + ",download it right now?";
    if (whole.size() <= kOfferTextLimit) {
      EXPECT_EQ(offers[0], whole);
    } else {
      // Cut to the offer text, never past it; the box wraps what it shows.
      std::string shown = offers[0];
      shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
      EXPECT_LE(shown.size(), kOfferTextLimit);
      EXPECT_EQ(shown.rfind("This product has the newest version", 0), 0u) << shown;
      EXPECT_NE(shown.find(std::string(150, '7')), std::string::npos) << shown;
      EXPECT_EQ(shown.substr(shown.size() - 23), ",download it right now?");
    }
  }
  EXPECT_EQ(Opened(server.Address() + kDownloadPath), !c.offered.empty() && c.answer == app::IDYES);
}

const std::string kEntry = "Velk Video Converter=6.0;";

// An answer with the given status line and a true Content-Length.
LocalHttpServer::Reply Answer(const std::string& status, const std::string& body) {
  return LocalHttpServer::Reply{"HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body,
                                false};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServedUpdate,
    ::testing::Values(
        ServedCase{"AnotherVersionYesOpensTheDownload", LocalHttpServer::Page("Velk Video Converter=9.9.9"), app::IDYES,
                   "9.9.9"},
        ServedCase{"AnotherVersionNoOpensNothing", LocalHttpServer::Page("Velk Video Converter=9.9.9"), app::IDNO,
                   "9.9.9"},
        ServedCase{"TheSameVersionOffersNothing", LocalHttpServer::Page("Velk Video Converter=5.4.2"), app::IDYES, ""},
        ServedCase{"ANegativeLengthGivesNoPage", LocalHttpServer::PageWithLength("-5", kEntry), app::IDYES, ""},
        ServedCase{"AGarbageLengthGivesNoPage", LocalHttpServer::PageWithLength("12abc", kEntry), app::IDYES, ""},
        ServedCase{"NoLengthGivesNoPage", LocalHttpServer::PageWithLength("", kEntry), app::IDYES, ""},
        ServedCase{"AHugeLengthReadsOnlyThePagesLimit",
                   LocalHttpServer::PageWithLength("99999999999999", kEntry + std::string(6000, 'p')), app::IDNO, "6.0"},
        ServedCase{"TheSameVersionEndingInCrLfOffersNothing",
                   LocalHttpServer::Page("Velk Video Converter=5.4.2\r\n"), app::IDYES, ""},
        ServedCase{"ABlankVersionOffersNothing", LocalHttpServer::Page("Velk Video Converter= "), app::IDYES, ""},
        ServedCase{"AnotherVersionIsShownWithoutItsLineEnd",
                   LocalHttpServer::Page("Velk Video Converter= 9.9.9\r\n;Other=1\r\n"), app::IDNO, "9.9.9"},
        // The page keeps 4095 bytes: a value that reaches that cut may be cut.
        ServedCase{"AValueThePagesLimitCutOffersNothing",
                   LocalHttpServer::Page("Velk Video Converter=" + std::string(4096, '7')), app::IDYES, ""},
        ServedCase{"AValueTooLongForTheOfferIsCutToIt",
                   LocalHttpServer::Page("Velk Video Converter=" + std::string(300, '7')), app::IDNO,
                   std::string(300, '7')},
        // Only a success answer is the site's word: an error page that
        // happens to carry the entry offers nothing, and Yes opens nothing.
        ServedCase{"AServerErrorOffersNothing", Answer("500 Internal Server Error", kEntry), app::IDYES, ""},
        ServedCase{"NotFoundOffersNothing", Answer("404 Not Found", kEntry), app::IDYES, ""},
        ServedCase{"ARedirectWithoutAPlaceOffersNothing", Answer("302 Found", kEntry), app::IDYES, ""},
        ServedCase{"AnUnknownStatusOffersNothing", Answer("999 Whatever", kEntry), app::IDYES, ""},
        ServedCase{"AnotherSuccessStatusOffers", Answer("203 Non-Authoritative Information", kEntry), app::IDNO,
                   "6.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A version value from the site that is not plain text: a line break, a
// run of bytes that are not UTF-8 and a carriage return. The offer box
// shows it as text on the offer's own line, each bad byte as U+FFFD, as
// much as fits the offer, and the box comes up and goes as usual.
TEST_F(UpdateAtStartUpTest, AVersionOfLineBreaksAndBadBytesShowsAsTextInTheOffer) {
  const std::string kShown = "\xEF\xBF\xBD";  // U+FFFD
  LocalHttpServer server([](const std::string& path) {
    return path == "/softinfo.ini" ? LocalHttpServer::Page("Velk Video Converter=6.0\n" + std::string(300, '\x80') + "\r")
                                   : LocalHttpServer::Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
  });
  boxes_->answers = {app::IDNO};
  bool started = false;
  StartProgram(server.Address(), [&](ProgramCompanions& companions) {
    started = companions.UpdateCheckStarted();
    if (started) win::MessageLoop::ForCurrentThread().RunUntil([&] { return companions.UpdateCheckFinished(); });
  });
  ASSERT_TRUE(started);
  const std::vector<std::string> offers = Offers();
  ASSERT_EQ(offers.size(), 1u);
  // What the box's text holds, without the breaks its wrap put in.
  std::string shown = offers[0];
  shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
  EXPECT_EQ(shown.find('\r'), std::string::npos);
  EXPECT_EQ(ValidUtf8(shown), shown);
  const std::string head = "This product has the newest version 6.0";
  ASSERT_EQ(shown.rfind(head + kShown, 0), 0u) << "the value's line break is not the box's";
  EXPECT_EQ(shown.substr(shown.size() - 23), ",download it right now?");
  // 196 bytes of the offer are the version's: "6.0" and 64 whole U+FFFD.
  std::size_t replaced = 0;
  for (std::size_t at = shown.find(kShown); at != std::string::npos; at = shown.find(kShown, at + kShown.size()))
    ++replaced;
  EXPECT_EQ(replaced, 64u);
  EXPECT_LE(shown.size(), kOfferTextLimit);
  EXPECT_FALSE(Opened(server.Address() + kDownloadPath));
}

TEST_F(UpdateAtStartUpTest, ANeverAnsweringServerNeitherHoldsTheWindowNorItsClose) {
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  bool started = false;
  bool panelOpened = false;
  StartProgram(server.Address(), [&](ProgramCompanions& companions) {
    started = companions.UpdateCheckStarted();
    // The window answers while the check waits on the silent site.
    Click(kSettingsId);
    panelOpened = window_->IsSettingsPanelVisible();
    EXPECT_FALSE(companions.UpdateCheckFinished());
  });  // closing the window cancels the check and waits for its thread
  EXPECT_TRUE(started);
  EXPECT_TRUE(panelOpened);
  EXPECT_TRUE(Offers().empty());
}

TEST_F(UpdateAtStartUpTest, AnEmptySiteSettingStartsNoCheck) {
  bool started = true;
  StartProgram("", [&](ProgramCompanions& companions) { started = companions.UpdateCheckStarted(); });
  EXPECT_FALSE(started);
  EXPECT_TRUE(Offers().empty());
  EXPECT_TRUE(launches_.empty());
}

}  // namespace
}  // namespace mainwintest
