#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dshow/base/dvd_interfaces.h"
#include "ripper/dvd_event_texts.h"
#include "ripper/dvd_message_port.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_time.h"

// What a rip-titles run was asked for, shared by its headless and window
// forms, and the time arguments and result lines they share.

struct TitleChoice {
  int title = 0;
  int audio = -1;
  std::string from, to;
};

struct RipTitlesOptions {
  bool list = false;
  int category = -1;
  int profile = 0;
  std::string out;      // absolute
  std::string dvdPath;  // absolute
  std::vector<TitleChoice> choices;
  std::string shots;    // window form: where the PNGs go; empty: none
  // Set (to the signal's number) when SIGTERM or SIGINT asks the run to end.
  const std::atomic<int>* stopSignal = nullptr;
};

// The navigation core's boxes go to standard error and are answered OK. A
// DVD error stops the disc's graph: during a rip it fails that title and
// the queue goes on, but one that comes while no title is ripped leaves
// nothing that would ever go on, and the run ends on it.
class ConsoleDvdMessages : public DvdMessagePort {
 public:
  std::function<bool()> ripping;
  std::string idleError;  // the text of such an error; empty: none came

  int Show(win::WindowHandle, const std::string& text, const std::string& caption, unsigned) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    if (caption == kDvdErrorCaption && !(ripping && ripping()) && idleError.empty()) idleError = text;
    return 1;  // IDOK
  }
};

// The third field of a title's result line.
inline std::string ResultText(const RipTitleResult& result) {
  switch (result.outcome) {
    case RipOutcome::kComplete:
      return "ok";
    case RipOutcome::kStopped:
      return "failed: the rip was stopped";
    default:
      return "failed: " + result.reason;
  }
}

// The row whose disc was being opened when an idle DVD error came and ended
// the run; -1 when none.
inline int RowFailedWhileOpening(RipDialogLogic& logic, const ConsoleDvdMessages& messages) {
  const int row = logic.State().currentRow.load();
  return !messages.idleError.empty() && logic.QueueRunning() && row >= 0 && row < logic.RowCount() ? row : -1;
}

// A result line for each title the queue ended, and one for a title whose
// disc failed while it was being opened. True when every title asked for
// (`any`: some were) ripped.
inline bool PrintRipResults(RipDialogLogic& logic, const ConsoleDvdMessages& messages, bool any,
                            const std::function<double(int row)>& secondsOfRow) {
  bool ok = true;
  for (const RipTitleResult& result : logic.Results()) {
    std::printf("title %d  %s  %s  %.2f\n", result.dvdTitle, result.outputPath.empty() ? "-" : result.outputPath.c_str(),
                ResultText(result).c_str(), secondsOfRow(result.row));
    if (result.outcome != RipOutcome::kComplete) ok = false;
  }
  if (const int row = RowFailedWhileOpening(logic, messages); row >= 0)
    std::printf("title %d  -  failed: %s  %.2f\n", logic.Row(row).dvdTitle, messages.idleError.c_str(),
                secondsOfRow(row));
  if (any && (logic.Results().empty() || !messages.idleError.empty())) ok = false;
  return ok;
}

// "HH:MM:SS" (or "MM:SS", or seconds) to a time code; false when it is none.
inline bool ParseTime(const std::string& text, DVD_HMSF_TIMECODE& time) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string field = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos || count == 3) return false;
    parts[count++] = std::atoi(field.c_str());
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  int seconds = 0;
  for (int i = 0; i < count; ++i) seconds = seconds * 60 + parts[i];
  if (seconds > 255 * 3600) return false;
  time = TimecodeFromSeconds(seconds);
  return true;
}

inline std::string JoinNames(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}
