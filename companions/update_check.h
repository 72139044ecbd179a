#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "companions/maker_site.h"
#include "platform/net/http_session.h"
#include "platform/win/windows/window.h"

// The update check run once per start: ask the maker's site for
// "softinfo.ini", look up the product's entry, and when its version differs
// from the one in use (an older one too: equality only), offer the download.
// "Yes" opens the product's own download page, which comes from the site
// setting and never from the fetched text, and only when it is an http(s)
// address. An empty site setting means nothing is fetched at all. Every
// failure ends the check without a word.
//
// The entry's value is taken without the blanks and line ends around it
// (the file may end its lines in CR LF), both to compare and to show; a
// blank value offers nothing, and neither does one that runs to the end of
// a page the 4095-byte limit cut, as it may be cut itself.
//
// The offer text is held to kOfferTextLimit bytes. The version comes from
// outside, so it is shown as text and nothing else: bytes that are not
// UTF-8 as U+FFFD, control characters (line breaks among them) left out,
// and a value too long for the offer cut before the first character that
// does not fit. A value with nothing left to show offers nothing.

struct UpdateCheckRequest {
  std::string productName;   // the entry's key
  std::string versionInUse;  // the configuration value "Version"
  MakerSite site;
  net::HttpLimits limits;    // CWebWorld::DefaultLimits() unless a test asks
};

// What the check does with the user. ShowOffer answers the message box
// result (6 for Yes).
class UpdateOfferPort {
 public:
  virtual ~UpdateOfferPort() = default;
  virtual int ShowOffer(const std::string& text) = 0;
  virtual void OpenDownloadPage(const std::string& address) = 0;
};

inline constexpr std::size_t kOfferTextLimit = 255;
inline constexpr const char* kOfferCaption = "Information";
inline constexpr unsigned kOfferStyle = 0x44;

// The version as the offer shows it, and the whole offer.
std::string ShownVersion(const std::string& version);
std::string UpdateOfferText(const std::string& version);

// The check itself, on the calling thread; returns 1, as the thread body
// does. `cancel`, when set, cuts a fetch short.
unsigned CheckForUpdate(const UpdateCheckRequest& request, UpdateOfferPort& port,
                        const std::atomic<bool>* cancel = nullptr);

// Runs the check on a worker thread of its own. Made and destroyed on the UI
// thread: the offer is carried to that thread (a window of its own receives
// it there, and the box runs in that thread's loop) while the worker waits
// for the answer. Destruction cancels a fetch in progress, answers a
// waiting offer as "No" and joins the worker.
class UpdateChecker {
 public:
  // Runs on the UI thread: the box (ShowMessageBox by default).
  using ShowOfferFn = std::function<int(const std::string& text)>;
  // Opens a web page (the desktop's browser).
  using OpenPageFn = std::function<void(const std::string& address)>;

  UpdateChecker(UpdateCheckRequest request, OpenPageFn openPage, ShowOfferFn showOffer = {});
  ~UpdateChecker();
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  // Starts the worker; false (and nothing fetched) when the site setting is
  // empty or a check already ran.
  bool Start();
  bool Finished() const { return finished_.load(); }

 private:
  class UiWindow;
  class Port;

  UpdateCheckRequest request_;
  OpenPageFn openPage_;
  ShowOfferFn showOffer_;
  std::unique_ptr<UiWindow> window_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  std::thread worker_;
};
