#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/outside/tolmire/tolmire.h"
#include "tests/ripper/fake_dvd_graph.h"

// A disc behind the fake graph: titles with their lengths, chapters and
// streams. Playing a title, a time or a menu on the graph posts the events
// a real graph would (domain, title, time, button), to be handled when the
// test pumps. The test moves the disc's time itself (Tick).
struct FakeTitle {
  DVD_HMSF_TIMECODE length{};
  ULONG chapters = 1;
  std::vector<WORD> audio;        // languages; empty: no sound
  std::vector<WORD> subpictures;  // languages
};

class FakeDisc {
 public:
  FakeDisc(std::shared_ptr<FakeDvdGraphState> state, std::vector<FakeTitle> titles, int mainTitle)
      : s_(std::move(state)), titles_(std::move(titles)), mainTitle_(mainTitle) {
    s_->titles = static_cast<ULONG>(titles_.size());
    s_->chapters.clear();
    for (std::size_t i = 0; i < titles_.size(); ++i) s_->chapters[static_cast<ULONG>(i + 1)] = titles_[i].chapters;
    s_->react = [this](const std::string& name, const std::vector<std::string>& args) { React(name, args); };
  }
  ~FakeDisc() { s_->react = nullptr; }

  // The graph starts playing `title` (domain Title, title change).
  void EnterTitle(int title) {
    if (title < 1 || title > static_cast<int>(titles_.size())) return;
    const FakeTitle& t = titles_[static_cast<std::size_t>(title - 1)];
    playing = title;
    s_->titleLength = t.length;
    s_->audioLanguages = t.audio;
    s_->audioCount = static_cast<ULONG>(t.audio.size());
    s_->audioCurrent = 0;
    s_->subpictureLanguages = t.subpictures;
    s_->subpictureCount = static_cast<ULONG>(t.subpictures.size());
    s_->subpictureCurrent = 0;
    if (domain != DVD_DOMAIN_Title) {
      domain = DVD_DOMAIN_Title;
      s_->Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title);
    }
    s_->Post(EC_DVD_TITLE_CHANGE, title);
  }
  void EnterMenu(int menuDomain = DVD_DOMAIN_VideoTitleSetMenu) {
    domain = menuDomain;
    s_->buttons = 1;
    s_->currentButton = 1;
    s_->Post(EC_DVD_DOMAIN_CHANGE, menuDomain);
    s_->Post(EC_DVD_BUTTON_CHANGE);
  }
  // A time event at `seconds` of the playing title.
  void Tick(int seconds) {
    DVD_HMSF_TIMECODE t{static_cast<BYTE>(seconds / 3600), static_cast<BYTE>(seconds / 60 % 60),
                        static_cast<BYTE>(seconds % 60), 0};
    s_->Post(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode(t));
  }

  int playing = 0;
  int domain = 0;

 private:
  void React(const std::string& name, const std::vector<std::string>& args) {
    if ((name == "PlayChapterInTitle" || name == "PlayTitle") && !args.empty()) {
      EnterTitle(std::stoi(args[0]));
    } else if (name == "PlayAtTime" && args.size() >= 3) {
      Tick(std::stoi(args[0]) * 3600 + std::stoi(args[1]) * 60 + std::stoi(args[2]));
    } else if (name == "ShowMenu") {
      EnterMenu();
    } else if (name == "ActivateButton" && mainTitle_ > 0) {
      EnterTitle(mainTitle_);
    }
  }

  std::shared_ptr<FakeDvdGraphState> s_;
  std::vector<FakeTitle> titles_;
  int mainTitle_;
};

// tolmire's delivery registration as the fakes see it: the callbacks the
// logic registered, to be called by the test.
struct FakeDelivery {
  TolmireVideoCallback video = nullptr;
  TolmireAudioCallback audio = nullptr;
  DECODER_CONTROL* control = nullptr;
  int registrations = 0;
  int clears = 0;

  static FakeDelivery& Instance() {
    static FakeDelivery delivery;
    return delivery;
  }
  static int Start(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1, char* work2,
                   DECODER_CONTROL* control) {
    FakeDelivery& d = Instance();
    if (!video && !audio && !work1 && !work2 && !control) {
      ++d.clears;
      d = FakeDelivery{nullptr, nullptr, nullptr, d.registrations, d.clears};
      return 1;
    }
    ++d.registrations;
    d.video = video;
    d.audio = audio;
    d.control = control;
    return 1;
  }
};
