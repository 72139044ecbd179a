#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tolmire {

// Where in its title a stream time lies. The navigator's thread notes, for
// each VOBU of a title, the stream time it starts at and its title time;
// the video renderer asks for the title time of the picture it shows, to
// raise the time events as the shown title time passes each second.
// Thread-safe.
class DvdTitleTimes {
 public:
  struct Position {
    int title = 0;
    std::int64_t titleTime = 0;  // 100 ns from the title's start
  };

  // From `streamTime` on, title `title` plays from `titleTime` at `speed`
  // units of title time per unit of stream time. Title 0: no title (a menu).
  void Note(std::int64_t streamTime, int title, std::int64_t titleTime, double speed = 1.0);
  // Forget everything (a flush: nothing noted reaches the renderer).
  void Clear();
  std::optional<Position> At(std::int64_t streamTime);

 private:
  struct Entry {
    std::int64_t stream;
    int title;
    std::int64_t titleTime;
    double speed;
  };
  std::mutex lock_;
  std::deque<Entry> entries_;
};

}  // namespace tolmire
