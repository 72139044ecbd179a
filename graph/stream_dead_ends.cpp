/*
 * Checks a recorded dead-end path against the path being built, and turns path steps into wide
 * "filter::pin" strings.
 */
#include "graph/stream_dead_ends.h"

#include "platform/com/wide_text.h"

bool PathsAgree(const StreamPath& deadEnd, const StreamPath& current) {
  for (std::size_t i = 0; i < deadEnd.size() && i < current.size(); ++i) {
    // Example: dead end A::out,B::v against A::out,C::in splits at step 1 and agrees; A::a against
    // A::b disagrees at step 0.
    if (deadEnd[i].filter != current[i].filter) return true;
    if (deadEnd[i].pin != current[i].pin) return false;
  }
  return true;
}

std::vector<std::wstring> DescribePath(const StreamPath& path) {
  std::vector<std::wstring> result;
  result.reserve(path.size());
  for (const StreamPathStep& step : path) result.push_back(Utf8ToWide(step.filter + "::" + step.pin));
  return result;
}
