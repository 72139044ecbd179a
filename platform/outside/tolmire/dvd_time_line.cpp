#include "platform/outside/tolmire/dvd_time_line.h"

#include <algorithm>
#include <cmath>

#include "platform/outside/tolmire/dvd_pack.h"

namespace tolmire {

std::int64_t DvdTimeLine::Delta(std::uint64_t pts, std::uint64_t base) {
  // The NAV packets keep 32 bits of the 33-bit time stamps: compare in
  // 32 bits, taking the nearer reading across a wrap.
  constexpr std::int64_t kWrap = std::int64_t(1) << 32;
  std::int64_t delta = std::int64_t((pts - base) & (kWrap - 1));
  if (delta >= kWrap / 2) delta -= kWrap;
  return delta;
}

bool DvdTimeLine::OnVobu(std::uint32_t startPts, std::uint32_t endPts, std::int64_t floor) {
  bool fresh = false;
  if (!anchored_ || restart_) {
    streamBase_ = std::max({restart_ ? restartAt_ : kFirstStreamTime, floor, kFirstStreamTime});
    fresh = true;
  } else if (startPts != lastEndPts_) {
    // A discontinuity: the new segment goes on where the last one ended.
    streamBase_ = std::max(end_, floor);
    fresh = true;
  }
  if (fresh) {
    ptsBase_ = startPts;
    segmentSpeed_ = speed_;
    anchored_ = true;
    restart_ = false;
    end_ = streamBase_;
  }
  lastEndPts_ = endPts;
  if (std::optional<std::int64_t> end = ToStream(endPts)) end_ = std::max(end_, *end);
  return fresh;
}

void DvdTimeLine::Restart(std::int64_t at) {
  restart_ = true;
  restartAt_ = std::max(at, kFirstStreamTime);
}

void DvdTimeLine::SetSpeed(double speed) {
  if (speed > 0) speed_ = speed;
}

std::optional<std::int64_t> DvdTimeLine::ToStream(std::uint64_t pts) const {
  if (!anchored_) return std::nullopt;
  const double units = double(Delta(pts, ptsBase_)) * double(kUnitsPerSecond) / double(kPtsTicksPerSecond) / segmentSpeed_;
  return streamBase_ + std::int64_t(std::llround(units));
}

}  // namespace tolmire
