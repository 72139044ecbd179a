#pragma once

#include <memory>
#include <string>

#include "ripper/rip_time.h"
#include "ripper/title_range_logic.h"
#include "tests/ripper/rip_dialog_fixture.h"

// The title list's handlers on the listed fake disc: row 0 is title 1
// (30:00, silent), row 1 title 2 (3:10, two sound tracks, one subtitle).
class TitleRangeTest : public RipDialogTest {
 protected:
  void TearDown() override {
    ranges.reset();
    RipDialogTest::TearDown();
  }
  void Listed() {
    OpenAndList();
    ranges = std::make_unique<TitleRangeLogic>(*logic, list, controls, range, prompts);
  }
  // Types a range into the six edits and hands on their change.
  void Type(const char* sh, const char* sm, const char* ss, const char* eh, const char* em, const char* es) {
    const char* texts[] = {sh, sm, ss, eh, em, es};
    const int ids[] = {1100, 1101, 1102, 1106, 1107, 1108};
    for (int i = 0; i < 6; ++i) range.edits[ids[i]] = texts[i];
    ranges->OnTimeEditChange();
  }
  int StoredStart(int row) const { return TimecodeSeconds(logic->Row(row).output.start); }
  int StoredEnd(int row) const { return TimecodeSeconds(logic->Row(row).output.end); }

  FakeRipRange range;
  std::unique_ptr<TitleRangeLogic> ranges;
};
