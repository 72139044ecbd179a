#include "engine/range_shortfall.h"

bool FallsWellShort(double reachedSeconds, double lengthSeconds) {
  const double shortBy = lengthSeconds - reachedSeconds;
  return shortBy > kShortfallSeconds && shortBy > kShortfallShare * lengthSeconds;
}

std::string ShortfallText(double reachedSeconds, double lengthSeconds) {
  return "The source stopped at " + std::to_string(static_cast<long long>(reachedSeconds)) + " s of " +
         std::to_string(static_cast<long long>(lengthSeconds)) + " s.";
}
