#include "companions/update_check.h"

#include <algorithm>
#include <cctype>

#include "companions/display_text.h"
#include "companions/show_message_box.h"
#include "companions/web_world.h"

namespace {

constexpr const char* kOfferHead = "This product has the newest version ";
constexpr const char* kOfferTail = ",download it right now?";

// Private to the checker's window: wParam unused, lParam the offer text.
constexpr win::MessageId kShowOfferMessage = 0x0400 + 0x123;
constexpr win::MessageId kCheckEndedMessage = 0x0400 + 0x124;

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The site's file may end its lines in CR LF and pad its values: the
// version is what lies between the blanks and line ends around it, for the
// comparison as for the offer.
std::string TrimmedVersion(const std::string& value) {
  constexpr const char* kBlanks = " \t\r\n\v\f";
  const std::size_t first = value.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::string ShownVersion(const std::string& version) {
  const std::size_t room = kOfferTextLimit - std::string(kOfferHead).size() - std::string(kOfferTail).size();
  return CutAtCharacter(WithoutControlCharacters(version), room);
}

std::string UpdateOfferText(const std::string& version) {
  return kOfferHead + ShownVersion(version) + kOfferTail;
}

unsigned CheckForUpdate(const UpdateCheckRequest& request, UpdateOfferPort& port, const std::atomic<bool>* cancel) {
  if (!request.site.HasSite()) return 1;
  CWebWorld web(request.limits, cancel);
  if (web.GetPage(request.site.UpdateInfo()).empty()) return 1;
  const std::string version = TrimmedVersion(web.GetValue(request.productName));
  if (version.empty() || EqualNoCase(version, TrimmedVersion(request.versionInUse))) return 1;
  // A value the page's length limit may have cut short names no version
  // the site holds.
  if (web.ValueMayBeCut(request.productName)) return 1;
  // An offer names the version it offers: a value with nothing to show
  // (only line breaks and other control characters) offers nothing.
  if (ShownVersion(version).empty()) return 1;
  if (cancel && cancel->load()) return 1;
  if (port.ShowOffer(UpdateOfferText(version)) != kMessageBoxResultYes) return 1;
  const std::string download = request.site.DownloadPage();
  if (IsWebAddress(download)) port.OpenDownloadPage(download);
  return 1;
}

// Receives the worker's requests on the UI thread.
class UpdateChecker::UiWindow : public win::Window {
 public:
  explicit UiWindow(UpdateChecker& owner) : owner_(owner) {}
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == kShowOfferMessage) {
      const auto* text = reinterpret_cast<const std::string*>(lParam);
      return owner_.showOffer_(*text);
    }
    if (message == kCheckEndedMessage) return 0;  // wakes the loop
    return win::Window::WindowProc(message, wParam, lParam);
  }

 private:
  UpdateChecker& owner_;
};

// The worker's side: the box goes to the UI thread by a send, which waits
// for its answer; a destroyed window answers 0, never Yes.
class UpdateChecker::Port : public UpdateOfferPort {
 public:
  Port(win::WindowHandle window, const OpenPageFn& openPage) : window_(window), openPage_(openPage) {}
  int ShowOffer(const std::string& text) override {
    return static_cast<int>(win::SendMessage(window_, kShowOfferMessage, 0, reinterpret_cast<win::LParam>(&text)));
  }
  void OpenDownloadPage(const std::string& address) override {
    if (openPage_) openPage_(address);
  }

 private:
  win::WindowHandle window_;
  const OpenPageFn& openPage_;
};

UpdateChecker::UpdateChecker(UpdateCheckRequest request, OpenPageFn openPage, ShowOfferFn showOffer)
    : request_(std::move(request)),
      openPage_(std::move(openPage)),
      showOffer_(std::move(showOffer)),
      window_(std::make_unique<UiWindow>(*this)) {
  if (!showOffer_) {
    showOffer_ = [](const std::string& text) { return ShowMessageBox(kOfferCaption, 0, text, kOfferStyle); };
  }
}

UpdateChecker::~UpdateChecker() {
  cancel_ = true;
  // The window goes first: a worker waiting on the offer gets its answer
  // (0) instead of waiting for a thread that is now joining it.
  window_.reset();
  if (worker_.joinable()) worker_.join();
}

bool UpdateChecker::Start() {
  if (worker_.joinable() || !request_.site.HasSite()) return false;
  const win::WindowHandle window = window_->Handle();
  worker_ = std::thread([this, window] {
    Port port(window, openPage_);
    CheckForUpdate(request_, port, &cancel_);
    finished_ = true;
    win::PostMessage(window, kCheckEndedMessage, 0, 0);
  });
  return true;
}
