/*
 * Turns a stream of frame times into quality changes. addFrame() skips warm-up frames and fills a
 * window; decide() takes its median and picks a level or settles.
 */
#include "engine/render/quality_governor.h"

#include <algorithm>

namespace hb {

int QualityGovernor::addFrame(double seconds, int current) {
    if (settled_) return -1;
    if (warmup_ > 0) {
        --warmup_;
        return -1;
    }
    window_.push_back(seconds * 1000.0);
    counted_ += seconds;
    if (int(window_.size()) < kWindowFrames) return -1;
    // The clamp keeps CURRENT a valid index into slow_.
    const int next = decide(std::clamp(current, 0, kLevels - 1));
    window_.clear();
    if (next < 0 && counted_ >= kSettleSeconds) settled_ = true;
    if (next >= 0) warmup_ = kWarmupFrames;
    return next;
}

int QualityGovernor::decide(int current) {
    // Only the element at index 15 of 30 needs its sorted place, so a partial sort is enough.
    std::nth_element(window_.begin(), window_.begin() + kWindowFrames / 2, window_.end());
    lastMedianMs_ = window_[kWindowFrames / 2];
    if (lastMedianMs_ > kSlowMs) {
        slow_[size_t(current)] = true;
        if (current > 0) return current - 1;
        settled_ = true; // the lowest level is as good as this machine gets
        return -1;
    }
    if (lastMedianMs_ < kFastMs && current + 1 < kLevels && !slow_[size_t(current + 1)]) return current + 1;
    settled_ = true;
    return -1;
}

} // namespace hb
